#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/Composition/MainWindowServices.h"
#include "app/MainWindow/ui/MainBranchView.h"
#include "app/Onboarding/ui/ChooseFobOrQuillmarGoView.h"
#include "app/Onboarding/ConfirmEmailViewModel.h"
#include "app/Onboarding/ui/ConfirmEmailView.h"
#include "app/Onboarding/ui/ConfirmRecoveryCodeView.h"
#include "app/Onboarding/ui/LoginPasswordView.h"
#include "app/Onboarding/ui/LoginView.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Onboarding/Flow/ui/RecoveryCodeField.h"
#include "app/Onboarding/ui/RegisterUserView.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordScreens/ui/LoadingPasswordView.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/FakeKeyService.h"

using namespace quillmar;
using Destination = OnboardingNavigationViewModel::Destination;

// Whole flows, typed and clicked, against the demo's fake web service: the screens, their models, the
// application's clients and the key service together.
class TestOnboardingFlows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;
    std::unique_ptr<OnboardingNavigationView> m_view;

    template <typename Page> Page* waitFor()
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<Page*>(m_view->currentPage()) != nullptr; }))
            return nullptr;
        return qobject_cast<Page*>(m_view->currentPage());
    }

    // The e-mail and the password screens, as a person types them.
    ChooseFobOrQuillmarGoView* signIn(const test::DemoSeed::Person& person)
    {
        auto* email = waitFor<LoginView>();
        if (!email)
            return nullptr;
        QTest::keyClicks(email->emailField(), person.email);
        QTest::keyClick(email->emailField(), Qt::Key_Return);
        auto* password = waitFor<LoginPasswordView>();
        if (!password)
            return nullptr;
        QTest::keyClicks(password->passwordField(), person.password);
        QTest::keyClick(password->passwordField(), Qt::Key_Return);
        return waitFor<ChooseFobOrQuillmarGoView>();
    }

    bool isUserHere(const UserId& id) { return m_scene->users().getUser(id) != nullptr; }

    void open(test::OnboardingScene::VaultSessions sessions)
    {
        m_view.reset();
        m_scene = std::make_unique<test::OnboardingScene>(sessions);
        m_scene->appManager->openOnboarding(OnboardingType::login());
        m_view = std::make_unique<OnboardingNavigationView>(OnboardingType::login(), nullptr, m_scene->services());
        m_view->resize(600, 600);
        m_view->show();
    }

    // The signed-in user's password window as the program builds it behind its gate.
    std::unique_ptr<MainBranchView> mainBranch(const std::shared_ptr<User>& user)
    {
        ServiceContainer& container = *m_scene->container;
        MainSplitView::Environment environment { mainPasswordListServices(container),
            container.resolve(ServiceKeys::standardDefaults), container.resolve(ServiceKeys::networkClient),
            *m_scene->appManager, NotificationCenter::defaultCenter(), *m_scene->clock, nullptr,
            [](std::shared_ptr<VaultObject>) {}, {},
            // The vaults opened here are empty: no item's detail is ever asked for.
            [](std::shared_ptr<VaultObject>, std::shared_ptr<User>, std::function<void()>) { return new QWidget; } };
        return std::make_unique<MainBranchView>(user, std::move(environment), passwordGateDependencies(container));
    }

private Q_SLOTS:
    void init() { open(test::OnboardingScene::VaultSessions::doubled); }

    void cleanup()
    {
        m_view.reset();
        m_scene.reset();
    }

    void aFreshAccountSignsInWithoutAKey()
    {
        const test::DemoSeed::Person fresh = m_scene->demo->seed().fresh;
        auto* keyType = signIn(fresh);
        QVERIFY(keyType);
        QCOMPARE(keyType->findChild<QLabel*>(QStringLiteral("loggedInAs"))->text(),
            QStringLiteral("Logged in as ") + fresh.email);
        const QVariantList path = m_view->viewModel()->path();

        keyType->keylessButton()->click();
        // A new vault key pair is made on a worker thread: slow on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(isUserHere(fresh.userId), 60000);
        QVERIFY(m_scene->demo->keys().hasVault(fresh.userId));
        QVERIFY(!m_scene->appManager->showOnboarding());
        QCOMPARE(m_view->viewModel()->path(), path); // completing the sign-in leaves the path alone
        QVERIFY(m_scene->banners.isEmpty());
    }

    // In the window the user works in, the keyless choice is drawn as the active link it is, readable
    // on the window: the page is built after the window became active, and shows inside it.
    void theKeylessChoiceReadsInTheActiveWindow()
    {
        m_view->setPalette(darkPalette()); // as every window of the application has it
        m_view->activateWindow();
        QTRY_VERIFY(m_view->isActiveWindow());
        auto* keyType = signIn(m_scene->demo->seed().fresh);
        QVERIFY(keyType);
        QAbstractButton* keyless = keyType->keylessButton();
        QTRY_VERIFY(keyless->isVisible());
        QVERIFY(m_view->isActiveWindow());
        const QImage drawn = keyless->grab().toImage();
        const double best = test::drawnContrast(drawn, drawn.rect(), m_view->palette().color(QPalette::Window));
        QVERIFY2(best >= MinimumTextContrast, qPrintable(QString::number(best)));
    }

    // On into the vault the sign-in made: the main window opens on an empty vault, whose sessions,
    // items and PIN state come from the same web service as the keys that made it.
    void aFreshAccountOpensItsNewEmptyVault()
    {
        open(test::OnboardingScene::VaultSessions::real);
        const test::DemoSeed::Person fresh = m_scene->demo->seed().fresh;
        auto* keyType = signIn(fresh);
        QVERIFY(keyType);
        keyType->keylessButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(isUserHere(fresh.userId), 60000);
        m_view.reset();

        const std::unique_ptr<MainBranchView> branch = mainBranch(m_scene->users().getUser(fresh.userId));
        branch->resize(1100, 700);
        branch->show();
        QVERIFY(branch->splitView());
        const auto placeholder
            = [&branch] { return qobject_cast<LoadingPasswordView*>(branch->splitView()->detailContent()); };
        QTRY_VERIFY_WITH_TIMEOUT(
            placeholder() && placeholder()->content() != LoadingPasswordView::Content::loading, 20000);
        QCOMPARE(placeholder()->content(), LoadingPasswordView::Content::empty);
        QVERIFY2(m_scene->banners.isEmpty(), qPrintable(m_scene->banners.join(u'\n')));
        QCOMPARE(m_scene->demo->web().requestsTo(QStringLiteral("/api/open-vault-session")).size(), 1);
        m_scene->users().logoutAll();
    }

    void aVaultedAccountAsksForItsRecoveryCode()
    {
        const test::DemoSeed& seed = m_scene->demo->seed();
        auto* keyType = signIn(seed.vaulted);
        QVERIFY(keyType);
        keyType->keylessButton()->click();
        auto* recovery = waitFor<ConfirmRecoveryCodeView>();
        QVERIFY2(recovery, qPrintable(m_scene->banners.join(u'\n')));
        QCOMPARE(recovery->findChild<QLabel*>(QStringLiteral("recoveryPrompt"))->text(),
            QStringLiteral("Enter the recover code for \"") + seed.vaulted.email + QStringLiteral("\" to continue."));
        QVERIFY(!isUserHere(seed.vaulted.userId));

        // A wrong code first: marked, kept, and no serial number spent.
        const QString wrong = prettyString(RecoveryKey(QByteArray(16, '\x5a')));
        const qsizetype serialRequests
            = m_scene->demo->web().requestsTo(QStringLiteral("/api/dezuziduze/get-key-sn")).size();
        QTest::keyClicks(recovery->field()->lineEdit(), wrong);
        recovery->field()->confirmButton()->click();
        QTRY_VERIFY(recovery->field()->showsError());
        QTRY_VERIFY(!recovery->isLoading());
        QCOMPARE(recovery->field()->lineEdit()->text(), wrong);
        QCOMPARE(m_scene->demo->web().requestsTo(QStringLiteral("/api/dezuziduze/get-key-sn")).size(), serialRequests);

        recovery->field()->lineEdit()->clear();
        // The printed code's two lines, typed on one.
        QTest::keyClicks(recovery->field()->lineEdit(), displayString(seed.recoveryKey).replace(u'\n', u' '));
        QVERIFY(recovery->field()->confirmButton()->isEnabled());
        recovery->field()->confirmButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(isUserHere(seed.vaulted.userId), qPrintable(m_scene->banners.join(u'\n')), 60000);
        QVERIFY(!m_scene->appManager->showOnboarding());
    }

    // By keyboard alone: the keyless choice, pressed with Space, leads to the code, which has the
    // keyboard at once; a wrong code confirmed with the button leaves the keyboard on the code, not on
    // the bar's back button, where the next Space would leave the screen.
    void theRecoveryCodeKeepsTheKeyboard()
    {
        m_view->activateWindow();
        QTRY_VERIFY(m_view->isActiveWindow());
        auto* keyType = signIn(m_scene->demo->seed().vaulted);
        QVERIFY(keyType);
        keyType->keylessButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(keyType->keylessButton(), Qt::Key_Space);
        auto* recovery = waitFor<ConfirmRecoveryCodeView>();
        QVERIFY2(recovery, qPrintable(m_scene->banners.join(u'\n')));
        QLineEdit* code = recovery->field()->lineEdit();
        QTRY_COMPARE(QApplication::focusWidget(), code);

        QTest::keyClicks(code, prettyString(RecoveryKey(QByteArray(16, '\x5a'))));
        QTest::keyClick(code, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), recovery->field()->confirmButton());
        QTest::keyClick(recovery->field()->confirmButton(), Qt::Key_Space);
        QTRY_VERIFY(recovery->field()->showsError());
        QTRY_VERIFY(!recovery->isLoading());
        QCOMPARE(QApplication::focusWidget(), code);
    }

    // A keyless set-up that fails gives the page back with the keyboard where it was: on the choice,
    // not on the bar's back button that took it while the page was disabled.
    void aFailedKeylessSetUpGivesTheKeyboardBack()
    {
        m_scene->demo->web().on(
            "POST", QStringLiteral("/api/get-vault-public-key"), test::FakeWebService::Response::envelope(-10));
        m_view->activateWindow();
        QTRY_VERIFY(m_view->isActiveWindow());
        auto* keyType = signIn(m_scene->demo->seed().vaulted);
        QVERIFY(keyType);
        QAbstractButton* keyless = keyType->keylessButton();
        keyless->setFocus(Qt::TabFocusReason);
        QTest::keyClick(keyless, Qt::Key_Space);
        QTRY_VERIFY(!m_scene->banners.isEmpty());
        QTRY_VERIFY(keyless->isEnabled() && keyType->isEnabled());
        QCOMPARE(m_view->currentPage(), keyType);
        QCOMPARE(QApplication::focusWidget(), keyless);
    }

    void registrationWaitsForTheConfirmation()
    {
        const test::DemoSeed::Person late = m_scene->demo->seed().confirmsAtThirdSignIn;
        m_scene->demo->web().on("PUT", QStringLiteral("/api/register"),
            test::FakeWebService::Response::envelope(0,
                { { QStringLiteral("userId"), late.userId.uuidString() },
                    { QStringLiteral("token"), QUuid::createUuid().toString(QUuid::WithoutBraces) } }));
        m_view->viewModel()->push(Destination::RegisterUser { late.email });
        auto* form = waitFor<RegisterUserView>();
        QVERIFY(form);
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("registerName")), late.name);
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("registerPassword")), late.password);
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("registerConfirmPassword")), late.password);
        form->findChild<QAbstractButton*>(QStringLiteral("registerButton"))->click();
        auto* confirm = waitFor<ConfirmEmailView>();
        QVERIFY(confirm);
        const QPointer<ConfirmEmailViewModel> model = confirm->viewModel();

        // Two checks find the address unconfirmed; the third moves on, once. Checks run one at a
        // time, so each tick waits for the previous check's answer (a tick during one is skipped).
        const auto logins = [this] { return m_scene->demo->web().requestsTo(QStringLiteral("/api/login")).size(); };
        for (int check = 1; check <= 3; ++check) {
            m_scene->clock->advance(std::chrono::seconds(5));
            QTRY_COMPARE(logins(), check);
            QTRY_VERIFY(!model || !model->isChecking());
        }
        QVERIFY(waitFor<ChooseFobOrQuillmarGoView>());
        m_scene->clock->advance(std::chrono::seconds(15));
        QCOMPARE(logins(), 3);
        QCOMPARE(m_view->viewModel()->path().size(), 3);
        QVERIFY(m_scene->banners.isEmpty());
    }
};

QTEST_MAIN(TestOnboardingFlows)
#include "TestOnboardingFlows.moc"
