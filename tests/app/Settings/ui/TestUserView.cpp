#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/Onboarding/AccountPanePage.h"
#include "app/Onboarding/OnboardingNavigationViewModel.h"
#include "app/Settings/ui/AccountPages.h"
#include "app/Settings/ui/UserView.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "core/PasswordEditing/ui/VaultPasswordView.h"
#include "core/Vault/VaultState.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"

using namespace quillmar;

// One account's pane over the demo's web service: its group share section and its logout, which
// returns to the account list only while another account remains.
class TestUserView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;
    platform::MemoryClipboard m_clipboard;
    NotificationCenter m_center;

    AccountPages::Services pages()
    {
        const OnboardingServices onboarding = m_scene->services();
        AccountPages::Services services;
        services.account = { m_scene->container->resolve(ServiceKeys::networkClient),
            m_scene->container->resolve(ServiceKeys::authenticationClient), onboarding.recoveryWeb,
            onboarding.userStore };
        services.appManager = m_scene->appManager.get();
        services.cachedKeys = m_scene->container->resolve(ServiceKeys::cachedKeyStore);
        services.clipboard = &m_clipboard;
        services.center = &m_center;
        services.clock = m_scene->clock.get();
        return services;
    }

    static ConfirmPasswordView* findConfirmation()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = top->findChild<ConfirmPasswordView*>(QStringLiteral("logoutConfirmation"))) {
                return found;
            }
        }
        return nullptr;
    }

    std::shared_ptr<User> person(const test::DemoSeed::Person& who)
    {
        auto user = User::make(who.email, who.name, who.userId, {});
        user->setSessionManager(std::make_shared<MockVaultSessionManager>());
        return user;
    }

private Q_SLOTS:
    void init() { m_scene = std::make_unique<test::OnboardingScene>(); }
    void cleanup() { m_scene.reset(); }

    void groupShareShowsOnlyWhenThereIsSomethingToDo()
    {
        const auto ann = person(m_scene->demo->seed().vaulted);
        m_scene->users().setUsers({ ann });
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        UserView view(ann, pages(), navigation);
        view.show();
        auto* section = view.findChild<QWidget*>(QStringLiteral("groupShareSection"));
        QCOMPARE(view.findChild<QWidget*>(QStringLiteral("email"))->isVisible(), true);
        QCOMPARE(section->isVisible(), false);

        VaultState requests;
        requests.groupShareRequests = { GroupShareRequest {}, GroupShareRequest {} };
        ann->setGroupShareRequest(requests);
        QCOMPARE(section->isVisible(), true);
        auto* link = view.findChild<QPushButton*>(QStringLiteral("groupShareRequests"));
        QCOMPARE(link->text(), QStringLiteral("There is 2 group share request"));
        link->click();
        QCOMPARE(navigation.path().size(), 1);
        QVERIFY(navigation.path().constFirst().canConvert<GroupShareRequestsPage>());
    }

    void logoutReturnsToTheListOnlyWhileAnAccountRemains_data()
    {
        QTest::addColumn<bool>("withSecondAccount");
        QTest::newRow("one of two") << true;
        QTest::newRow("the only one") << false;
    }
    void logoutReturnsToTheListOnlyWhileAnAccountRemains()
    {
        QFETCH(bool, withSecondAccount);
        const test::DemoSeed& seed = m_scene->demo->seed();
        const auto ann = person(seed.vaulted);
        QList<std::shared_ptr<User>> users { ann };
        if (withSecondAccount) {
            users.append(person(seed.sharer));
        }
        m_scene->users().setUsers(users);
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        navigation.pushValue(QVariant::fromValue(AccountPanePage { ann }));
        QWidget window;
        auto* view = new UserView(ann, pages(), navigation, &window);
        window.show();
        view->findChild<QPushButton*>(QStringLiteral("logout"))->click();
        // The confirmation is a sheet over the pane's window.
        ConfirmPasswordView* confirm = nullptr;
        QTRY_VERIFY((confirm = findConfirmation()));
        confirm->findChild<VaultPasswordView*>()->setPassword(seed.vaulted.password);
        confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();

        QTRY_COMPARE(m_scene->users().users().size(), withSecondAccount ? 1 : 0);
        QCOMPARE(m_scene->users().users().contains(ann), false);
        QCOMPARE(navigation.path().size(), withSecondAccount ? 0 : 1);
        QTRY_VERIFY(!qobject_cast<SheetHost*>(QApplication::activeModalWidget()));
    }
};

QTEST_MAIN(TestUserView)
#include "TestUserView.moc"
