#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/MainWindow/ui/ItemDetailPane.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"
#include "core/DesignKit/ui/PopoverFrame.h"
#include "app/MainWindow/ui/ItemDetailRemoveConfirmation.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Vault/VaultObject.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/OffscreenScreen.h"

using namespace quillmar;
using quillmar::test::await;
using Objects = PasswordListViewModel::Objects;

namespace {

const UserId WindowAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString AnnPin = QStringLiteral("2468");

// The screen the tests run on: a common laptop panel.
constexpr QSize PromptScreen(1440, 900);

// One of Ann's logins behind her two-factor PIN.
QJsonObject protectedLogin()
{
    return QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" },
        { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "https://bank.example.com" } } } },
        { "meta", QJsonArray { QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } } } } };
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// The PIN prompt of a protected item in the main window: the toolbar's Edit and Share and the
// password menu's Delete go through it, and it opens inside the window, at the start of the item's
// pane.
class TestWindowPinPrompt : public QObject {
    Q_OBJECT

    std::unique_ptr<test::VaultSplitWindow> m_shown;

    // The main window at `geometry`, showing Ann's protected item in its detail column.
    ItemDetailPane* openWindow(const QRect& geometry)
    {
        const VaultObjectId credId = m_shown->vault->vault().addItem(WindowAnn, protectedLogin());
        MainSplitView* view = m_shown->open(geometry);
        if (!QTest::qWaitForWindowExposed(m_shown->window.get())) {
            qWarning("The window was not exposed");
        }
        view->model()->setSelectedObjectId(credId);
        return qobject_cast<ItemDetailPane*>(view->detailContent());
    }

    MainToolbar* toolbar() const { return static_cast<MainSplitView*>(m_shown->window->centralWidget())->toolbar(); }

    void press(QAction* action) const
    {
        QWidget* button = toolbar()->passwordToolbar()->widgetForAction(action);
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The PIN prompt the pane shows, once it shows one.
    static QFrame* promptOf(const ItemDetailPane& pane)
    {
        auto* prompt = pane.findChild<QFrame*>(u"popover"_qs);
        return prompt && prompt->isVisible() ? prompt : nullptr;
    }

private Q_SLOTS:
    void theScreenIsTheOneConfigured()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(QPoint(), PromptScreen));
    }

    void init()
    {
        m_shown = std::make_unique<test::VaultSplitWindow>(WindowAnn);
        m_shown->vault->vault().setPin(WindowAnn, AnnPin);
    }
    void cleanup() { m_shown.reset(); }

    // Each gated command asks for the PIN: a wrong one opens nothing and leaves the prompt up for
    // another try; the right one opens the sheet or the confirmation.
    void theToolbarsCommandsGoThroughThePrompt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("edit") << u"edit"_qs;
        QTest::newRow("share") << u"share"_qs;
        QTest::newRow("delete") << u"delete"_qs;
    }
    void theToolbarsCommandsGoThroughThePrompt()
    {
        QFETCH(QString, command);
        ItemDetailPane* pane = openWindow(QRect(100, 80, 1100, 700));
        QVERIFY(pane);
        if (command == u"edit") {
            press(toolbar()->editAction());
        } else if (command == u"share") {
            press(toolbar()->shareAction());
        } else {
            // The password menu's entry, as the menu runs it.
            Q_EMIT toolbar()->passwordMenu()->aboutToShow();
            QVERIFY(toolbar()->deleteAction()->isEnabled());
            toolbar()->deleteAction()->trigger();
        }
        const auto opened = [pane] { return pane->sheet() || pane->confirmation(); };
        QFrame* prompt = nullptr;
        QTRY_VERIFY((prompt = promptOf(*pane)));
        QVERIFY(!opened());

        // The typing goes to the prompt's PIN field straight away.
        auto* field = prompt->findChild<QLineEdit*>(u"pinField"_qs);
        QVERIFY(field);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), u"1357"_qs);
        QTRY_VERIFY(prompt->findChild<QLabel*>(u"invalidPinLabel"_qs)->property("shown").toBool());
        QTRY_VERIFY(field->isEnabled() && field->text().isEmpty());
        QVERIFY(promptOf(*pane));
        QVERIFY(!opened());

        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), AnnPin);
        QTRY_VERIFY(opened());
        QTRY_VERIFY(!promptOf(*pane));
        QCOMPARE(pane->viewModel().editingPassword(), command == u"edit");
        QCOMPARE(pane->viewModel().sharingPassword(), command == u"share");
        QCOMPARE(pane->viewModel().removingPassword(), command == u"delete");
        QCOMPARE(m_shown->vault->requestsTo(u"2fa/check"_qs), 2);
    }

    // Wherever the window stands, the prompt opens whole inside it, above the middle of the pane's
    // leading edge, the edge where the item's content starts.
    void thePromptOpensInsideTheWindowAtThePanesStart_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::newRow("filling the screen") << QRect(QPoint(), PromptScreen);
        QTest::newRow("minimum size, top left") << QRect(0, 0, 640, 560);
        QTest::newRow("minimum size, bottom right") << QRect(800, 340, 640, 560);
        QTest::newRow("minimum size, bottom left") << QRect(0, 340, 640, 560);
    }
    void thePromptOpensInsideTheWindowAtThePanesStart()
    {
        QFETCH(QRect, window);
        ItemDetailPane* pane = openWindow(window);
        QVERIFY(pane);
        press(toolbar()->editAction());
        QFrame* prompt = nullptr;
        QTRY_VERIFY((prompt = promptOf(*pane)));

        const QRect shown = prompt->frameGeometry();
        QVERIFY2(m_shown->window->frameGeometry().contains(shown),
            qPrintable(describe(shown) + u" in "_qs + describe(m_shown->window->frameGeometry())));
        QVERIFY(m_shown->window->screen()->availableGeometry().contains(shown));
        const QRect paneRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
        const QPoint leading(paneRect.left(), paneRect.top() + paneRect.height() / 2);
        QVERIFY2(shown.bottom() + 1 == leading.y() && qAbs(shown.center().x() - leading.x()) <= 1,
            qPrintable(describe(shown) + u" for the pane "_qs + describe(paneRect)));

        // Its arrow stands on the bottom edge and points at that point; the window is shaped to the
        // panel and the arrow, so beside the arrow nothing of it covers the pane.
        auto* frame = qobject_cast<PopoverFrame*>(prompt);
        QVERIFY(frame);
        QCOMPARE(frame->arrowEdge(), PopoverFrame::ArrowEdge::bottom);
        const QPoint tip = frame->arrowTip();
        QVERIFY2(qAbs(tip.x() - leading.x()) <= 1 && qAbs(tip.y() - leading.y()) <= 1,
            qPrintable(QStringLiteral("tip %1,%2").arg(tip.x()).arg(tip.y())));
        const QRegion shape = frame->mask();
        const QPoint localTip = frame->mapFromGlobal(tip);
        QVERIFY(shape.contains(localTip - QPoint(0, 2)));
        QVERIFY(!shape.contains(QPoint(2, frame->height() - 2)));
        QVERIFY(!shape.contains(QPoint(frame->width() - 3, frame->height() - 2)));

        // The arrow's outline reads as a mark (3:1) on the panel's fill and on the window it points at.
        const QImage drawn = frame->grab().toImage();
        const QRect arrow(localTip.x() - 6, localTip.y() - 6, 12, 6);
        for (const QColor& behind :
            { frame->palette().color(QPalette::Window), pane->window()->palette().color(QPalette::Window) }) {
            const double contrast = test::drawnContrast(drawn, arrow, behind);
            QVERIFY2(contrast >= 3.0, qPrintable(behind.name() + u": "_qs + QString::number(contrast)));
        }
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform, with one screen of the size under test.
    QTemporaryDir folder;
    if (!quillmar::test::useOffscreenScreen(folder, PromptScreen)) {
        return 1;
    }
    QApplication app(argc, argv);
    TestWindowPinPrompt test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestWindowPinPrompt.moc"
