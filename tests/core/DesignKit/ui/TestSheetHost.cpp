#include <QTest>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace sheethosttest {

// A sheet as the application presents one: a navigation stack in sheet mode ("Close" in its header)
// with a page pushed over its root, so the header also has its back arrow.
struct NavigatedSheet {
    explicit NavigatedSheet(test::ManualClock& clock)
    {
        window.resize(900, 700);
        window.setPalette(darkPalette());
        window.show();
        auto* root = new QWidget;
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->addWidget(new QPushButton(QStringLiteral("Next")));
        stack = new NavigationStack(root, NavigationStack::Mode::sheet);
        stack->registerPage<QString>([](const QString& text) {
            auto* page = new QWidget;
            page->setWindowTitle(text);
            auto* layout = new QVBoxLayout(page);
            layout->addWidget(new QLabel(text));
            layout->addStretch();
            return page;
        });
        stack->push(QStringLiteral("Setting up"));
        sheet = std::make_unique<SheetHost>(
            &window, stack, QSize(560, 460), NotificationCenter::defaultCenter(), clock, nullptr);
        sheet->show();
    }

    QWidget window;
    NavigationStack* stack;
    std::unique_ptr<SheetHost> sheet;
};

QRect inSheet(const QWidget* widget, const QWidget* sheet)
{
    return QRect(widget->mapTo(sheet, QPoint(0, 0)), widget->size());
}

// The card once it has come fully on screen.
QWidget* settledCard(BannerHost* host)
{
    auto* card = host->findChild<QWidget*>(QStringLiteral("bannerCard"));
    const auto* fade = card ? qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect()) : nullptr;
    if (!card || !fade || !QTest::qWaitFor([&] { return card->isVisible() && fade->opacity() >= 1.0; })) {
        return nullptr;
    }
    return card;
}

} // namespace sheethosttest

using namespace sheethosttest;

class TestSheetHost : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;

private Q_SLOTS:
    void init() { m_clock.setNow(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)); }

    void cleanup()
    {
        // Leaves no card up for the next case: every deadline passes.
        m_clock.advance(60s);
        BannerView::setAddressClipboard(nullptr);
    }

    // A banner in a sheet leaves "Close" and the back arrow uncovered and pressable, and each kind's
    // card keeps its white text readable: the contrast is measured on the pixels drawn.
    void aCardKeepsOffTheHeaderAndReads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("info") << int(BannerKind::info);
        QTest::newRow("warning") << int(BannerKind::warning);
        QTest::newRow("success") << int(BannerKind::success);
        QTest::newRow("error") << int(BannerKind::error);
    }
    void aCardKeepsOffTheHeaderAndReads()
    {
        QFETCH(int, kind);
        NavigatedSheet sheet(m_clock);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.sheet.get()));
        const QString detail = QStringLiteral("No browser opened. Open the address in your browser.");
        switch (BannerKind(kind)) {
        case BannerKind::info:
            BannerView::showInfo(QStringLiteral("Info"), detail);
            break;
        case BannerKind::warning:
            BannerView::showWarning(QStringLiteral("Warning"), detail);
            break;
        case BannerKind::success:
            BannerView::showSuccess(QStringLiteral("Done"), detail);
            break;
        case BannerKind::error:
            BannerView::showError(std::runtime_error("The vault is busy"));
            break;
        }
        QWidget* card = settledCard(sheet.sheet->bannerHost());
        QVERIFY(card);

        const QRect cardArea = inSheet(card, sheet.sheet.get());
        for (const char* name : { "navigationBack", "navigationClose" }) {
            auto* control = sheet.stack->findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY2(control && control->isVisible(), name);
            QVERIFY2(!cardArea.intersects(inSheet(control, sheet.sheet.get())), name);
            QCOMPARE(sheet.sheet->childAt(inSheet(control, sheet.sheet.get()).center()), control);
        }

        const QImage drawn = card->grab().toImage();
        const QColor background = drawn.pixelColor(2, drawn.height() / 2);
        auto* text = card->findChild<QLabel*>(QStringLiteral("bannerDetail"));
        const double best
            = test::drawnContrast(drawn, QRect(text->mapTo(card, QPoint(0, 0)), text->size()), background);
        QVERIFY2(best >= MinimumTextContrast,
            qPrintable(QStringLiteral("%1 on %2: %3").arg(text->text(), background.name()).arg(best)));
    }

    // The sheet's own buttons never look like what Return presses, however the focus moves: only a
    // default the content made itself does.
    void onlyTheContentsActionIsTheDefault_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("close and cancel only") << false;
        QTest::newRow("with the content's action") << true;
    }
    void onlyTheContentsActionIsTheDefault()
    {
        QFETCH(bool, withAction);
        QWidget window;
        window.show();
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        // A form: its field takes the focus as the sheet opens.
        auto* field = new QLineEdit;
        layout->addWidget(field);
        auto* close = new QPushButton(QStringLiteral("Close"));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        layout->addWidget(close);
        layout->addWidget(cancel);
        QPushButton* action = nullptr;
        if (withAction) {
            action = new QPushButton(QStringLiteral("Save"));
            action->setDefault(true);
            layout->addWidget(action);
        }
        SheetHost sheet(&window, content, QSize(400, 300), NotificationCenter::defaultCenter(), m_clock);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const auto defaults = [&] {
            QList<QPushButton*> found;
            for (QPushButton* button : { close, cancel, action }) {
                if (button && button->isDefault()) {
                    found.append(button);
                }
            }
            return found;
        };
        const QList<QPushButton*> expected = withAction ? QList<QPushButton*> { action } : QList<QPushButton*> {};
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(defaults(), expected);
        // A focused button is the default while it has the focus; leaving it gives nothing back to
        // "Close".
        close->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(close->hasFocus());
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(defaults(), expected);
    }

    // An address no browser took comes with "Copy Address", stays 30 seconds, and copies the address.
    void anAddressBannerCopiesTheAddress()
    {
        NavigatedSheet sheet(m_clock);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.sheet.get()));
        platform::MemoryClipboard clipboard;
        BannerView::setAddressClipboard(&clipboard);
        platform::RecordingUrlOpener noBrowser;
        noBrowser.accepts = false;
        const QUrl address(QStringLiteral("https://example.com/help"));
        QVERIFY(!BannerView::openAddress(noBrowser, address));
        BannerHost* host = sheet.sheet->bannerHost();
        QWidget* card = settledCard(host);
        QVERIFY(card);
        QCOMPARE(host->data().detail, u"Open https://example.com/help in your browser."_qs);
        m_clock.advance(29s);
        QVERIFY(host->isShowingBanner());
        auto* copy = card->findChild<QPushButton*>(QStringLiteral("bannerAction"));
        QVERIFY(copy && copy->isVisible());
        QCOMPARE(copy->text(), u"Copy Address"_qs);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(clipboard.text(), std::optional<QString>(address.toDisplayString()));
        QVERIFY(!host->isShowingBanner());
    }
};

QTEST_MAIN(TestSheetHost)
#include "TestSheetHost.moc"
