#include <atomic>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>

#include "app/Shell/ui/ShellStyle.h"
#include "core/DesignKit/ColorName.h"
#include "tests/support/DrawnContrast.h"

using namespace quillmar;

// The application's style is Fusion with flat scroll bars, and the bars' overflow arrow is the
// application's own, made late.
class TestShellStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void otherIconsStayFusions()
    {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        ShellStyle style;
        const QIcon icon = style.standardIcon(QStyle::SP_DialogOkButton);
        QVERIFY(!icon.isNull());
        QCOMPARE(
            icon.pixmap(16, 16).toImage(), fusion->standardIcon(QStyle::SP_DialogOkButton).pixmap(16, 16).toImage());
    }

    // A dark bar too short for its actions: the arrow of its overflow button reads on it.
    void theOverflowArrowReadsOnTheDarkBar_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("horizontal") << Qt::Horizontal;
        QTest::newRow("vertical") << Qt::Vertical;
    }
    void theOverflowArrowReadsOnTheDarkBar()
    {
        QFETCH(Qt::Orientation, orientation);
        QApplication::setStyle(new ShellStyle);
        QToolBar bar;
        bar.setPalette(darkPalette());
        bar.setAutoFillBackground(true);
        bar.setOrientation(orientation);
        for (int i = 0; i < 12; ++i) {
            bar.addAction(QStringLiteral("Action %1").arg(i));
        }
        bar.resize(orientation == Qt::Horizontal ? QSize(160, 40) : QSize(60, 120));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        const QImage drawn = bar.grab().toImage();
        const double contrast = test::drawnContrast(
            drawn, QRect(extension->mapTo(&bar, QPoint(0, 0)), extension->size()), colorOf(ColorName::containerColor));
        QApplication::setStyle(QStringLiteral("Fusion"));
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }

    // A disabled menu item ("Check for Updates...") is drawn once, in the disabled text colour: no
    // lighter copy of its text shows on the dark menu.
    void aDisabledMenuItemIsDrawnOnceInItsColour()
    {
        QApplication::setStyle(new ShellStyle);
        QMenu menu;
        menu.setPalette(darkPalette());
        menu.addAction(QStringLiteral("Check for Updates..."))->setEnabled(false);
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage drawn = menu.grab().toImage();
        QApplication::setStyle(QStringLiteral("Fusion"));
        const double disabled = colorOf(ColorName::disabledText).lightnessF();
        int lighter = 0;
        int text = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const double lightness = drawn.pixelColor(x, y).lightnessF();
                text += lightness > disabled - 0.05 ? 1 : 0;
                lighter += lightness > disabled + 0.1 ? 1 : 0;
            }
        }
        QVERIFY(text > 0);
        QCOMPARE(lighter, 0);
    }

    void aMenuBarsOverflowButtonGetsTheArrow()
    {
        ShellStyle style;
        QMenuBar bar;
        bar.setStyle(&style);
        const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        QVERIFY(!extension->icon().pixmap(16, 16).isNull());
    }

    // A tall scroll bar is drawn on the window's thread alone: with every thread of the global pool
    // held by other work (a busy computer, or the application's own background work), it is still
    // drawn at once, where Fusion's gradients would wait for a free pool thread.
    void aScrollBarIsDrawnWithoutThePool()
    {
        ShellStyle style;
        QScrollBar bar(Qt::Vertical);
        bar.setStyle(&style);
        bar.setRange(0, 10000);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 900);
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);

        QThreadPool* pool = QThreadPool::globalInstance();
        QSemaphore held;
        QSemaphore release;
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                held.release();
                release.acquire();
            });
        }
        held.acquire(threads);
        // Lets the pool go in any case, so that a bar drawn through it fails the test instead of
        // hanging it.
        std::atomic_bool letGo { false };
        std::thread watchdog([&] {
            for (int waited = 0; waited < 100 && !letGo; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            letGo = true;
            release.release(threads);
        });
        bar.render(&image);
        const bool drawnWhileHeld = !letGo.exchange(true);
        watchdog.join();
        pool->waitForDone();
        QVERIFY(drawnWhileHeld);

        // The handle stands out from the track, where the style places it.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.subControls = QStyle::SC_All;
        const QRect handle = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        QVERIFY(handle.height() > 2 && handle.bottom() < image.height() / 2);
        QVERIFY(image.pixelColor(handle.center()) != image.pixelColor(handle.center().x(), image.height() / 2));
    }
};

QTEST_MAIN(TestShellStyle)
#include "TestShellStyle.moc"
