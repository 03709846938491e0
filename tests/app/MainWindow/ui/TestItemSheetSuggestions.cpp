#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/MainWindow/ui/EditPasswordView.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "tests/app/MainWindow/ui/DetailPaneServices.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/MainWindow/ui/MainToolbar.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/EditVaultObjectFieldView.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "core/PasswordScreens/ui/UsernameSuggestionStrip.h"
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

using namespace quillmar;
using quillmar::test::await;

namespace {

const UserId SheetAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QJsonObject loginOf(const QString& username)
{
    return QJsonObject { { "type", "credBase" }, { "title", username }, { "username", username },
        { "password", "pw" } };
}

} // namespace

// The username suggestions of the item sheets as the main window shows them: the Add sheet from the
// toolbar and the edit sheet of the item's pane, each in its dialog over the real window.
class TestItemSheetSuggestions : public QObject {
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

    PasswordFormServices forms() const { return PasswordFormServices { m_vault->cache(), {}, {}, {} }; }

    ItemDetailPane::Services paneServices()
    {
        ItemDetailPane::Services services = test::detailPaneServices(*m_vault, *m_pasteboard, m_clipboard, m_clock);
        services.forms = forms();
        return services;
    }

    MainSplitView* view() const { return static_cast<MainSplitView*>(m_window->centralWidget()); }

    // The main window over Ann's vault of `usernames`, the first item shown in its pane.
    void openWindow(const QStringList& usernames)
    {
        QList<VaultObjectId> ids;
        for (const QString& username : usernames) {
            ids.append(m_vault->vault().addItem(SheetAnn, loginOf(username)));
        }
        const PasswordListViewModel::Objects objects = await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        m_source->store = std::make_shared<VaultObjectStore>(objects, SheetAnn, m_vault->cache());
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
            },
            forms() };
        m_window = std::make_unique<QMainWindow>();
        m_window->setCentralWidget(new MainSplitView(m_ann, std::move(environment)));
        m_window->setGeometry(100, 80, 1100, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        view()->model()->setSelectedObjectId(ids.first());
    }

    // Opens the sheet the toolbar's `command` opens and answers its form, once it is shown and active.
    PasswordEditingComponentView* openSheet(const QString& command)
    {
        MainToolbar* toolbar = view()->toolbar();
        QAction* action = command == u"add" ? toolbar->addAction() : toolbar->editAction();
        QWidget* button = toolbar->passwordToolbar()->widgetForAction(action);
        if (!button || !button->isEnabled()) {
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        SheetHost* sheet = nullptr;
        const auto opened = [&] {
            if (command == u"add") {
                sheet = view()->addPasswordSheet();
            } else if (auto* pane = qobject_cast<ItemDetailPane*>(view()->detailContent())) {
                sheet = pane->sheet();
            }
            return sheet && sheet->isVisible();
        };
        if (!QTest::qWaitFor(opened) || !QTest::qWaitForWindowActive(sheet)) {
            return nullptr;
        }
        if (auto* add = qobject_cast<AddPasswordView*>(sheet->content())) {
            return add->form();
        }
        auto* edit = qobject_cast<EditPasswordView*>(sheet->content());
        return edit ? edit->form() : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(SheetAnn, u"ann@example.com"_qs, u"Ann"_qs);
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

    // Whatever the number of matches, each suggestion in the strip's view is seen whole in the sheet
    // (not under the scroll bar, not cut by the form), and a click on it takes it.
    void aShownSuggestionIsSeenWholeAndTaken_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("matches");
        for (const QString& sheet : { u"add"_qs, u"edit"_qs }) {
            QTest::newRow(qPrintable(sheet + u": two matches"_qs)) << sheet << u"ann"_qs << 2;
            QTest::newRow(qPrintable(sheet + u": more than fit"_qs)) << sheet << u"a"_qs << 42;
        }
    }
    void aShownSuggestionIsSeenWholeAndTaken()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, typed);
        QFETCH(int, matches);
        QStringList usernames { u"ann.lee@example.com"_qs, u"joanne"_qs };
        for (int i = 0; usernames.size() < 42; ++i) {
            usernames.append(u"adam.number%1@example.com"_qs.arg(i));
        }
        openWindow(usernames);
        PasswordEditingComponentView* form = openSheet(sheet);
        QVERIFY(form);
        // The sheet opens on the title; Return moves on to the username.
        QTRY_VERIFY(form->titleField()->hasFocus());
        QTest::keyClick(form->titleField(), Qt::Key_Return);
        QLineEdit* field = form->usernameView()->valueField();
        QVERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, typed);
        UsernameSuggestionStrip* strip = form->suggestionStrip();
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->count(), matches);

        const QModelIndex first = strip->model()->index(0, 0);
        QRect button;
        QTRY_VERIFY((button = strip->visualRect(first)).isValid());
        QVERIFY2(strip->viewport()->rect().contains(button),
            qPrintable(
                u"button %1 px high in a view %2 px high"_qs.arg(button.height()).arg(strip->viewport()->height())));
        // Not hidden by the form's own scrolling or by the sheet's edges either.
        QCOMPARE(strip->viewport()->visibleRegion().intersected(button), QRegion(button));
        const QString suggestion = strip->suggestion(0);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(field->text(), suggestion);
        QTRY_VERIFY(form->passwordView()->valueField()->hasFocus());
        QTRY_VERIFY(strip->isHidden());
    }
};

QTEST_MAIN(TestItemSheetSuggestions)
#include "TestItemSheetSuggestions.moc"
