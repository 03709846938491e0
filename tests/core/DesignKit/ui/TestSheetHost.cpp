#include <QTest>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/WindowOpener.h"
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

struct OpenedWindows : WindowOpener {
    void openWindow(const QString& identifier) override { opened.append(identifier); }
    QStringList opened;
};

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
        // The close mark is a mark: 3:1.
        auto* mark = card->findChild<QLabel*>(QStringLiteral("bannerCloseMark"));
        const double markContrast
            = test::drawnContrast(drawn, QRect(mark->mapTo(card, QPoint(0, 0)), mark->size()), background);
        QVERIFY2(markContrast >= 3.0, qPrintable(QString::number(markContrast)));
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

    // A sheet opens with the focus in its first field where it has one, and never on "Close" or
    // "Cancel", however its content was made; Return on either of them, even with the focus on it,
    // leaves the sheet open (Space presses it).
    void theFirstFocusIsTheFirstFieldAndNeverTheWayOut_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        // Each line of the content, top to bottom: "field:NAME", a button's text, or "label".
        QTest::newRow("close over a field")
            << QStringList { u"Close"_qs, u"field:password"_qs, u"Export"_qs } << u"password"_qs;
        QTest::newRow("cancel and save over two fields")
            << QStringList { u"Cancel"_qs, u"Save"_qs, u"field:title"_qs, u"field:user"_qs } << u"title"_qs;
        QTest::newRow("no field: the first other control")
            << QStringList { u"Close"_qs, u"label"_qs, u"Choose File"_qs } << u"Choose File"_qs;
        QTest::newRow("nothing but the way out") << QStringList { u"Cancel"_qs, u"Close"_qs } << QString();
    }
    void theFirstFocusIsTheFirstFieldAndNeverTheWayOut()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QWidget window;
        window.show();
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        QList<QPushButton*> wayOut;
        for (const QString& line : lines) {
            if (line.startsWith(u"field:")) {
                auto* field = new QLineEdit;
                field->setObjectName(line.mid(6));
                layout->addWidget(field);
            } else if (line == u"label") {
                layout->addWidget(new QLabel(line));
            } else {
                auto* button = new QPushButton(line);
                button->setObjectName(line);
                layout->addWidget(button);
                if (line == u"Close" || line == u"Cancel") {
                    wayOut.append(button);
                }
            }
        }
        QPointer<SheetHost> sheet(
            new SheetHost(&window, content, QSize(400, 300), NotificationCenter::defaultCenter(), m_clock));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        if (expected.isEmpty()) {
            QVERIFY(!wayOut.contains(QApplication::focusWidget()));
        } else {
            QTRY_COMPARE(QApplication::focusWidget()->objectName(), expected);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.data(), Qt::Key_Return);
        for (QPushButton* button : wayOut) {
            button->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Return);
            QVERIFY2(sheet && sheet->isVisible(), qPrintable(button->text()));
        }
        QPushButton* last = wayOut.constLast();
        connect(last, &QPushButton::clicked, sheet, &QDialog::close);
        QTest::keyClick(last, Qt::Key_Space);
        QTRY_VERIFY(!sheet);
    }

    // Tab goes through the controls as they are laid out, top to bottom and along a line left to right,
    // though they were made in another order; Shift+Tab goes back the same way.
    void tabFollowsTheLayout()
    {
        QWidget window;
        window.show();
        auto* content = new QWidget;
        auto* grid = new QGridLayout(content);
        // Made bottom up and right to left.
        const QList<std::pair<QString, QPoint>> cells { { u"note"_qs, { 2, 0 } }, { u"generate"_qs, { 1, 1 } },
            { u"password"_qs, { 1, 0 } }, { u"save"_qs, { 0, 1 } }, { u"cancel"_qs, { 0, 0 } } };
        for (const auto& [name, cell] : cells) {
            QWidget* control = name.startsWith(u"note") || name.startsWith(u"password")
                ? static_cast<QWidget*>(new QLineEdit)
                : static_cast<QWidget*>(new QPushButton(name));
            control->setObjectName(name);
            grid->addWidget(control, cell.x(), cell.y());
        }
        SheetHost sheet(&window, content, QSize(400, 300), NotificationCenter::defaultCenter(), m_clock);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const QStringList expected { u"cancel"_qs, u"save"_qs, u"password"_qs, u"generate"_qs, u"note"_qs };
        QStringList order;
        for (QWidget* stop : sheet.keyViewOrder()) {
            order.append(stop->objectName());
        }
        QCOMPARE(order, expected);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), u"password"_qs);
        QStringList forward;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(forward, (QStringList { u"generate"_qs, u"note"_qs, u"cancel"_qs, u"save"_qs, u"password"_qs }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"save"_qs);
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
        const QUrl address(QStringLiteral("https://example.com/help?q=Please pair primary Quillmar"));
        QVERIFY(!BannerView::openAddress(noBrowser, address));
        BannerHost* host = sheet.sheet->bannerHost();
        QWidget* card = settledCard(host);
        QVERIFY(card);
        QCOMPARE(
            host->data().detail, u"Open https://example.com/help?q=Please pair primary Quillmar in your browser."_qs);
        m_clock.advance(29s);
        QVERIFY(host->isShowingBanner());
        auto* copy = card->findChild<QPushButton*>(QStringLiteral("bannerAction"));
        QVERIFY(copy && copy->isVisible());
        QCOMPARE(copy->text(), u"Copy Address"_qs);
        QTest::mouseClick(copy, Qt::LeftButton);
        // Copied as it is opened: encoded, so it pastes into an address bar whole.
        QCOMPARE(clipboard.text(),
            std::optional<QString>(u"https://example.com/help?q=Please%20pair%20primary%20Quillmar"_qs));
        QVERIFY(!host->isShowingBanner());
    }

    // An error's "Show Detail" in a sheet opens the log as it does in the window, also for the sheets
    // that are made without an opener of their own (and for a sheet over such a sheet).
    void showDetailInASheetOpensTheLog_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("sheet over the window") << 1;
        QTest::newRow("sheet over a sheet") << 2;
    }
    void showDetailInASheetOpensTheLog()
    {
        QFETCH(int, depth);
        OpenedWindows opener;
        QWidget window;
        window.resize(900, 700);
        new BannerHost(&window, NotificationCenter::defaultCenter(), m_clock, &opener);
        window.show();
        // Each sheet belongs to what it lies over, and goes with the window.
        SheetHost* top = nullptr;
        QWidget* under = &window;
        for (int level = 0; level < depth; ++level) {
            top = new SheetHost(under, new QLabel(QStringLiteral("Saving")), QSize(500, 400),
                NotificationCenter::defaultCenter(), m_clock);
            top->show();
            QVERIFY(QTest::qWaitForWindowExposed(top));
            under = top;
        }
        BannerView::showError(std::runtime_error("The vault could not be saved."));
        QWidget* card = settledCard(top->bannerHost());
        QVERIFY(card);
        auto* showDetail = card->findChild<QPushButton*>(QStringLiteral("bannerShowDetail"));
        QVERIFY(showDetail && showDetail->isVisible());
        QTest::mouseClick(showDetail, Qt::LeftButton);
        QCOMPARE(opener.opened, QStringList { QStringLiteral("log") });
        QVERIFY(!top->bannerHost()->isShowingBanner());
    }
};

QTEST_MAIN(TestSheetHost)
#include "TestSheetHost.moc"
