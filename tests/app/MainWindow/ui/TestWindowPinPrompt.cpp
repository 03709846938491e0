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

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "tests/app/MainWindow/ui/DetailPaneServices.h"
#include "core/DesignKit/ui/PopoverFrame.h"
#include "app/MainWindow/ui/ItemDetailRemoveConfirmation.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/StoreListSource.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ShellDoubles.h"
#include "tests/support/SignedInVault.h"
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

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<AppManager> m_appManager;
    test::ManualClock m_clock;
    platform::MemoryClipboard m_clipboard;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::shared_ptr<test::StoreListSource> m_source;
    std::unique_ptr<QMainWindow> m_window;

    ItemDetailPane::Services paneServices()
    {
        return test::detailPaneServices(*m_vault, *m_pasteboard, m_clipboard, m_clock);
    }

    // The main window at `geometry`, showing Ann's protected item in its detail column.
    ItemDetailPane* openWindow(const QRect& geometry)
    {
        const VaultObjectId credId = m_vault->vault().addItem(WindowAnn, protectedLogin());
        const Objects objects = await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        m_source->store = std::make_shared<VaultObjectStore>(objects, WindowAnn, m_vault->cache());

        MainPasswordListViewModel::Services list;
        list.list.source = m_source;
        list.list.notifications = &m_vault->notifications();
        list.list.settings = std::make_shared<platform::MemorySettingsStore>(u"group"_qs);
        list.list.timeZone = QTimeZone::utc();
        list.userStore = m_container->resolve(ServiceKeys::userStore);
        MainSplitView::Environment environment { list, std::make_shared<platform::MemorySettingsStore>(u"standard"_qs),
            m_vault->client(), *m_appManager, m_vault->notifications(), m_clock, nullptr,
            [](std::shared_ptr<VaultObject>) {}, {},
            [this](std::shared_ptr<VaultObject> object, std::shared_ptr<User> owner,
                std::function<void()> deleted) -> QWidget* {
                return new ItemDetailPane(std::move(object), std::move(owner), paneServices(), std::move(deleted));
            } };
        m_window = std::make_unique<QMainWindow>();
        auto* view = new MainSplitView(m_ann, std::move(environment));
        m_window->setCentralWidget(view);
        m_window->setGeometry(geometry);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            qWarning("The window was not exposed");
        }
        view->model()->setSelectedObjectId(credId);
        return qobject_cast<ItemDetailPane*>(view->detailContent());
    }

    MainToolbar* toolbar() const { return static_cast<MainSplitView*>(m_window->centralWidget())->toolbar(); }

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
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(WindowAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->vault().setPin(WindowAnn, AnnPin);
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        test::ShellDoubles().installAll(*m_container);
        m_appManager = std::make_unique<AppManager>(appManagerServices(*m_container));
        m_pasteboard = std::make_unique<Pasteboard>(m_clipboard, m_clock);
        m_source = std::make_shared<test::StoreListSource>();
    }

    void cleanup()
    {
        m_window.reset();
        m_pasteboard.reset();
        m_appManager.reset();
        m_container.reset();
        m_ann.reset();
        m_vault.reset();
    }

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
        QCOMPARE(m_vault->requestsTo(u"2fa/check"_qs), 2);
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
        QVERIFY2(m_window->frameGeometry().contains(shown),
            qPrintable(describe(shown) + u" in "_qs + describe(m_window->frameGeometry())));
        QVERIFY(m_window->screen()->availableGeometry().contains(shown));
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
