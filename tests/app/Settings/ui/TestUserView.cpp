#include <functional>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDialog>
#include <QLabel>
#include <QFocusFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/Onboarding/AccountPanePage.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/ui/CreateRecoveryCodeView.h"
#include "app/Onboarding/ui/DeleteRecoveryCodeView.h"
#include "app/MainWindow/ui/MainSplitView.h"
#include "app/Settings/ui/AccountPages.h"
#include "app/Settings/ui/TwoFactorPINRowView.h"
#include "app/Settings/ui/UserView.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Pasteboard.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/PasswordEditing/ui/PINViewContainer.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "core/PasswordEditing/ui/VaultPasswordView.h"
#include "core/Vault/VaultState.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "tests/app/MainWindow/ui/VaultSplitWindow.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/LogLines.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;

namespace {

const UserId MainWindowOwner = *UserId::fromString(u"3f2b9c1d-6a4e-4d8b-9c7a-1e2f3a4b5c6d");

} // namespace

// One account's pane over the demo's web service: its group share section and its logout, which
// returns to the account list only while another account remains.
class TestUserView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;
    platform::MemoryClipboard m_clipboard;
    std::unique_ptr<Pasteboard> m_pasteboard;
    NotificationCenter m_center;

    // The pane filling a dark window of the settings' size, shown.
    UserView* showInDarkWindow(
        QWidget& window, const std::shared_ptr<User>& user, OnboardingNavigationViewModel& navigation)
    {
        window.setPalette(darkPalette());
        auto* view = new UserView(user, pages(), navigation, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(480, 520);
        window.show();
        return view;
    }

    AccountPages::Services pages()
    {
        const OnboardingServices onboarding = m_scene->services();
        AccountPages::Services services;
        services.account = { m_scene->container->resolve(ServiceKeys::networkClient),
            m_scene->container->resolve(ServiceKeys::authenticationClient), onboarding.recoveryWeb,
            onboarding.userStore };
        services.appManager = m_scene->appManager.get();
        services.cachedKeys = m_scene->container->resolve(ServiceKeys::cachedKeyStore);
        services.pasteboard = m_pasteboard.get();
        services.center = &m_center;
        services.clock = m_scene->clock.get();
        return services;
    }

    // The content of an open sheet, found among the visible windows.
    template <typename Content> static Content* findSheetContent(const QString& name = {})
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) {
                continue;
            }
            if (auto* found = top->findChild<Content*>(name)) {
                return found;
            }
        }
        return nullptr;
    }

    std::shared_ptr<User> person(const test::DemoSeed::Person& who)
    {
        auto user = User::make(who.email, who.name, who.userId, {});
        user->setSessionManager(std::make_shared<ScriptedVaultSessionManager>());
        return user;
    }

    // The service answers the recovery-key request as it answers the account's own login: the pane
    // asks under the vault session, which the doubled session manager does not hold.
    void answerRecoveryKeyAsTheAccountsLogin(const test::DemoSeed::Person& who)
    {
        AuthenticationClient authentication(m_scene->demo->web().makeClient());
        const LoginResponse login = test::await(authentication.performLogin(who.email, who.password));
        const QString path = QStringLiteral("/api/recovery/get-recovery-key");
        const test::FakeWebService::Handler byLogin = m_scene->demo->web().handler("POST", path);
        m_scene->demo->web().on("POST", path, [byLogin, login](const test::FakeWebService::Request& request) {
            test::FakeWebService::Request asLogin = request;
            asLogin.body
                = QJsonDocument(QJsonObject { { QStringLiteral("loginId"), login.loginId.uuidString() } }).toJson();
            return byLogin(asLogin);
        });
    }

    // Ann's pane in `window` (`view`), her recovery code's delete sheet opened from its row and confirmed
    // with her password; `beforeConfirming` runs once the sheet is open. The sheet, none when it did not
    // open.
    DeleteRecoveryCodeView* confirmDeletion(QWidget& window, OnboardingNavigationViewModel& navigation, UserView*& view,
        const std::function<void()>& beforeConfirming = {})
    {
        const test::DemoSeed& seed = m_scene->demo->seed();
        const auto ann = person(seed.vaulted);
        m_scene->users().setUsers({ ann });
        answerRecoveryKeyAsTheAccountsLogin(seed.vaulted);
        view = new UserView(ann, pages(), navigation, &window);
        window.show();
        auto* remove = view->findChild<QPushButton*>(QStringLiteral("deleteRecoveryCode"));
        DeleteRecoveryCodeView* sheet = nullptr;
        if (!QTest::qWaitFor([remove] { return remove->isVisible(); })) {
            return nullptr;
        }
        remove->click();
        if (!QTest::qWaitFor([&sheet] { return (sheet = findSheetContent<DeleteRecoveryCodeView>()) != nullptr; })) {
            return nullptr;
        }
        if (beforeConfirming) {
            beforeConfirming();
        }
        sheet->findChild<VaultPasswordView*>()->setPassword(seed.vaulted.password);
        sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        return sheet;
    }

private Q_SLOTS:
    // The ring the application draws round the focus.
    void initTestCase() { FocusRing::install(*qApp); }

    void init()
    {
        m_scene = std::make_unique<test::OnboardingScene>();
        m_pasteboard = std::make_unique<Pasteboard>(m_clipboard, *m_scene->clock);
    }
    void cleanup()
    {
        m_pasteboard.reset();
        m_scene.reset();
    }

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

    // An account whose key the service has not signed offers group sharing; the password enables it.
    void groupSharingIsEnabledWithThePassword()
    {
        const test::DemoSeed& seed = m_scene->demo->seed();
        const auto ann = person(seed.vaulted);
        m_scene->users().setUsers({ ann });
        const QString path = QStringLiteral("/api/get-vault-public-key");
        const test::FakeWebService::Handler signedKey = m_scene->demo->web().handler("POST", path);
        QVERIFY(signedKey);
        m_scene->demo->web().on("POST", path, [signedKey](const test::FakeWebService::Request& request) {
            test::FakeWebService::Response answer = signedKey(request);
            QJsonObject body = QJsonDocument::fromJson(answer.body).object();
            body.remove(QStringLiteral("signedKey"));
            answer.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            return answer;
        });
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        QWidget window;
        auto* view = new UserView(ann, pages(), navigation, &window);
        window.show();
        auto* enable = view->findChild<QPushButton*>(QStringLiteral("enableGroupShare"));
        QTRY_VERIFY(enable->isVisible());
        enable->click();
        // The alert opens over the pane's window.
        QDialog* alert = nullptr;
        QTRY_VERIFY((alert = window.findChild<QDialog*>(QStringLiteral("enableGroupShareAlert"))));
        alert->findChild<QLineEdit*>(QStringLiteral("groupSharePassword"))->setText(seed.vaulted.password);
        alert->findChild<QPushButton*>(QStringLiteral("enable"))->click();
        QTRY_VERIFY2(m_scene->banners.contains(QStringLiteral("Group Share Enabled / ")),
            qPrintable(m_scene->banners.join(u'\n')));
        QCOMPARE(m_scene->demo->web().requestsTo(QStringLiteral("/api/enable-sharing")).size(), 1);
        QVERIFY(!enable->isVisible());
    }

    // Deleting the code closes its sheet once the service took it, and the row offers a new code.
    void deletingTheRecoveryCodeClosesItsSheet()
    {
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        QWidget window;
        UserView* view = nullptr;
        QVERIFY(confirmDeletion(window, navigation, view));
        QTRY_VERIFY(!findSheetContent<DeleteRecoveryCodeView>());
        QTRY_VERIFY(view->findChild<QPushButton*>(QStringLiteral("createRecoveryCode"))->isVisible());
    }

    void aFailedDeletionKeepsTheSheetOpen_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("error");
        QTest::newRow("the service refuses") << false << u"Invalid Request"_qs;
        QTest::newRow("the connection drops") << true << u"Network connection was lost"_qs;
    }

    // A deletion that fails is shown on the sheet, which stays open with its button usable again; the
    // pane's action does not run, so the state is not asked again and the row still offers deletion.
    void aFailedDeletionKeepsTheSheetOpen()
    {
        QFETCH(bool, dropped);
        QFETCH(QString, error);
        const QString deletePath = QStringLiteral("/api/recovery/delete-recovery-key");
        m_scene->demo->web().on("POST", deletePath,
            dropped ? test::FakeWebService::Response::dropped() : test::FakeWebService::Response::envelope(-64));
        // The pane's action asks for the state at once: the client logs the request as it starts it.
        const auto stateQueries = [] { return test::requestsMade(u"recovery/get-recovery-key"); };
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        QWidget window;
        UserView* view = nullptr;
        qsizetype queriesBefore = 0;
        DeleteRecoveryCodeView* sheet
            = confirmDeletion(window, navigation, view, [&] { queriesBefore = stateQueries(); });
        QVERIFY(sheet);
        QTRY_COMPARE(m_scene->banners.size(), 1);
        QVERIFY(!m_scene->demo->web().requestsTo(deletePath).isEmpty());
        QVERIFY2(m_scene->banners.constFirst().endsWith(u" / "_qs + error), qPrintable(m_scene->banners.constFirst()));
        QTRY_VERIFY(sheet->findChild<QPushButton*>(QStringLiteral("confirmButton"))->isEnabled());
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QCOMPARE(findSheetContent<DeleteRecoveryCodeView>(), sheet);
        QCOMPARE(stateQueries(), queriesBefore);
        QVERIFY(view->findChild<QPushButton*>(QStringLiteral("deleteRecoveryCode"))->isVisible());
    }

    // Whatever the recovery code's state, its row's text starts where the rows of the account section
    // above start theirs, and a created code's delete button ends where their details end.
    void theRecoveryCodeRowLinesUpWithTheAccountRows_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code created") << true << u"recoveryCodeCreated"_qs;
        QTest::newRow("state unknown") << false << u"recoveryCodeUnknown"_qs;
    }
    void theRecoveryCodeRowLinesUpWithTheAccountRows()
    {
        QFETCH(bool, known);
        QFETCH(QString, shown);
        const test::DemoSeed& seed = m_scene->demo->seed();
        const auto ann = person(seed.vaulted);
        m_scene->users().setUsers({ ann });
        if (known) {
            answerRecoveryKeyAsTheAccountsLogin(seed.vaulted);
        } else {
            m_scene->demo->web().on(
                "POST", QStringLiteral("/api/recovery/get-recovery-key"), [](const test::FakeWebService::Request&) {
                    test::FakeWebService::Response failure;
                    failure.status = 500;
                    return failure;
                });
        }
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        QWidget window;
        UserView* view = showInDarkWindow(window, ann, navigation);
        auto* text = view->findChild<QLabel*>(shown);
        QTRY_VERIFY(text->isVisible());
        const auto rect
            = [view](const QWidget* widget) { return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size()); };
        const QWidget* email = view->findChild<QWidget*>(QStringLiteral("email"));
        QCOMPARE(rect(text).left(), rect(email->findChild<QLabel*>(QStringLiteral("rowTitle"))).left());
        if (known) {
            QCOMPARE(rect(view->findChild<QPushButton*>(QStringLiteral("deleteRecoveryCode"))).right(),
                rect(email->findChild<QLabel*>(QStringLiteral("rowDetail"))).right());
        }
        window.grab().save(
            u"/tmp/account-pane-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".png"_qs);
    }

    // "Logout" is the pane's destructive footer: red, and readable on the form.
    void logoutReadsAsDestructive()
    {
        const auto ann = person(m_scene->demo->seed().vaulted);
        m_scene->users().setUsers({ ann });
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        QWidget window;
        UserView* view = showInDarkWindow(window, ann, navigation);
        const QPushButton* logout = view->findChild<QPushButton*>(QStringLiteral("logout"));
        QTRY_VERIFY(logout->isVisible());
        const QImage drawn = window.grab().toImage();
        const QRect area(logout->mapTo(&window, QPoint(0, 0)), logout->size());
        QVERIFY(test::nearColour(test::drawnTextColour(drawn, area), colorOf(ColorName::red)));
        QVERIFY(test::drawnContrast(drawn, area) >= 4.5);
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
        QTRY_VERIFY((confirm = findSheetContent<ConfirmPasswordView>(QStringLiteral("logoutConfirmation"))));
        confirm->findChild<VaultPasswordView*>()->setPassword(seed.vaulted.password);
        confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();

        QTRY_COMPARE(m_scene->users().users().size(), withSecondAccount ? 1 : 0);
        QCOMPARE(m_scene->users().users().contains(ann), false);
        QCOMPARE(navigation.path().size(), withSecondAccount ? 0 : 1);
        QTRY_VERIFY(!qobject_cast<SheetHost*>(QApplication::activeModalWidget()));
    }

    // Ann's account pane, without a recovery code, in `window`: "Create Recovery Code" clicked, her
    // password typed into the sheet it opens, and the sheet once it shows the new code. Where the
    // password page's "Cancel" stood in the sheet goes to `cancelAt`.
    CreateRecoveryCodeView* createCodeInSheet(
        QWidget& window, OnboardingNavigationViewModel& navigation, QPoint* cancelAt = nullptr)
    {
        const test::DemoSeed& seed = m_scene->demo->seed();
        const auto ann = person(seed.vaulted);
        m_scene->users().setUsers({ ann });
        // The account has no code yet; this computer holds its key data, which the new code seals.
        m_scene->demo->web().on(
            "POST", QStringLiteral("/api/recovery/get-recovery-key"), test::FakeWebService::Response::envelope(-64));
        m_scene->demo->web().on(
            "POST", QStringLiteral("/api/recovery/create-recovery-key"), test::FakeWebService::Response::envelope(0));
        m_scene->container->resolve(ServiceKeys::cachedKeyStore)
            ->saveCachedKeyData({ KeyEncryptionKey(QByteArray(32, 'K')),
                *SerialNumber::fromString(QStringLiteral("A1:B2:C3:D4:E5:F6")), ann->id() });
        UserView* view = showInDarkWindow(window, ann, navigation);
        if (!QTest::qWaitForWindowActive(&window)) {
            return nullptr;
        }
        auto* create = view->findChild<QPushButton*>(QStringLiteral("createRecoveryCode"));
        if (!QTest::qWaitFor([create] { return create->isVisible(); })) {
            return nullptr;
        }
        QTest::mouseClick(create, Qt::LeftButton);
        CreateRecoveryCodeView* sheet = nullptr;
        if (!QTest::qWaitFor([&sheet] { return (sheet = findSheetContent<CreateRecoveryCodeView>()) != nullptr; })
            || !QTest::qWaitForWindowActive(sheet->window())) {
            return nullptr;
        }
        // The sheet puts the focus in its password field once it is up; the user types there.
        if (!QTest::qWaitFor([] {
                return QApplication::focusWidget()
                    && QApplication::focusWidget()->objectName() == u"vaultPasswordField";
            })) {
            return nullptr;
        }
        if (cancelAt) {
            const auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("cancelButton"));
            *cancelAt = cancel ? cancel->mapTo(sheet->window(), QPoint(0, 0)) : QPoint(-1, -1);
        }
        QTest::keyClicks(QApplication::focusWidget(), seed.vaulted.password);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const bool shown = QTest::qWaitFor([sheet] {
            const auto* code = sheet->findChild<QLabel*>(QStringLiteral("recoveryCode"));
            return code && code->isVisible();
        });
        return shown ? sheet : nullptr;
    }

    // A new code is asked about before it goes: the question leaves the code in sight, and its
    // destructive "Close" is never what Return or the first focus reaches, so Return keeps the code.
    void theQuestionBeforeANewCodeGoesKeepsItInSight()
    {
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        QWidget window;
        CreateRecoveryCodeView* sheet = createCodeInSheet(window, navigation);
        QVERIFY(sheet);
        QLabel* code = sheet->findChild<QLabel*>(QStringLiteral("recoveryCode"));
        const QString shown = code->text();

        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("closeRecoveryCode")), Qt::LeftButton);
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = sheet->findChild<QMessageBox*>(QStringLiteral("savedRecoveryCodeQuestion")))
            && question->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(question));
        auto* confirmClose = question->findChild<QPushButton*>(QStringLiteral("confirmClose"));
        QTRY_COMPARE(QApplication::focusWidget(), question->button(QMessageBox::Cancel));
        QVERIFY(!confirmClose->isDefault());
        const QRect codeArea(code->mapToGlobal(QPoint(0, 0)), code->size());
        QVERIFY2(!question->frameGeometry().intersects(codeArea),
            qPrintable(u"question %1,%2 %3x%4 over the code at %5,%6 %7x%8"_qs.arg(question->frameGeometry().x())
                           .arg(question->frameGeometry().y())
                           .arg(question->frameGeometry().width())
                           .arg(question->frameGeometry().height())
                           .arg(codeArea.x())
                           .arg(codeArea.y())
                           .arg(codeArea.width())
                           .arg(codeArea.height())));
        test::saveScreenshot(window, u"recovery-code-question.png"_qs);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!sheet->findChild<QMessageBox*>(QStringLiteral("savedRecoveryCodeQuestion")));
        QVERIFY(sheet->window()->isVisible());
        QCOMPARE(code->text(), shown);
        QVERIFY(code->isVisible());
    }

    // "Close" is the code page's one toolbar button: in its top bar beside the title, where the password
    // page had "Cancel". A click on it and on the question's "Close" ends the sheet.
    void closeStandsWhereCancelStoodAndEndsTheSheet()
    {
        OnboardingNavigationViewModel navigation(OnboardingType::manageAccounts(), m_scene->tracker);
        QWidget window;
        QPoint cancelAt;
        CreateRecoveryCodeView* sheet = createCodeInSheet(window, navigation, &cancelAt);
        QVERIFY(sheet);
        auto* page = sheet->findChild<QWidget*>(QStringLiteral("recoveryCodePage"));
        auto* close = page->findChild<QPushButton*>(QStringLiteral("closeRecoveryCode"));
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->mapTo(sheet->window(), QPoint(0, 0)), cancelAt);
        const auto* title = page->findChild<QLabel*>(QStringLiteral("navigationTitle"));
        const QRect closeArea(close->mapTo(page, QPoint(0, 0)), close->size());
        const QRect titleArea(title->mapTo(page, QPoint(0, 0)), title->size());
        QVERIFY(closeArea.top() <= titleArea.center().y() && titleArea.center().y() <= closeArea.bottom());
        // Every other control of the page lies below the bar.
        for (const QPushButton* other : page->findChildren<QPushButton*>()) {
            QVERIFY(other == close || other->mapTo(page, QPoint(0, 0)).y() > closeArea.bottom());
        }

        QTest::mouseClick(close, Qt::LeftButton);
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = sheet->findChild<QMessageBox*>(QStringLiteral("savedRecoveryCodeQuestion")))
            && question->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(question));
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmClose")), Qt::LeftButton);
        QTRY_VERIFY(!findSheetContent<CreateRecoveryCodeView>());
    }

    // The PIN set-up page, reached as a user reaches it: File > Manage Accounts in the main window,
    // the account's row, its "Two Factor PIN" row. The focus shows round the box being typed into,
    // centred on it, as Tab moves through the boxes.
    void theFocusRingGoesRoundThePINBox()
    {
        const auto ann = person(m_scene->demo->seed().vaulted);
        m_scene->users().setUsers({ ann });
        test::VaultSplitWindow main(MainWindowOwner);
        test::OnboardingScene* scene = m_scene.get();
        const AccountPages::Services accountPages = pages();
        MainSplitView* split = main.open(QRect(100, 80, 1100, 760), {}, [scene, accountPages] {
            OnboardingServices services = scene->services();
            services.registerAccountPages = AccountPages::registrar(accountPages);
            return services;
        });
        main.window->setPalette(darkPalette());
        main.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.window.get()));
        main.appManager->openOnboarding(OnboardingType::manageAccounts());
        SheetHost* sheet = split->onboardingSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QPushButton* account = nullptr;
        QTRY_VERIFY((account = sheet->findChild<QPushButton*>(QStringLiteral("accountRow"))) && account->isVisible());
        QTest::mouseClick(account, Qt::LeftButton);
        TwoFactorPINRowView* pinRow = nullptr;
        QTRY_VERIFY((pinRow = sheet->findChild<TwoFactorPINRowView*>(QStringLiteral("twoFactorPINRow")))
            && pinRow->isVisible() && pinRow->detail() == u"Enabled");
        QTest::mouseClick(pinRow->findChild<QPushButton*>(QStringLiteral("twoFactorPINLink")), Qt::LeftButton);
        PINViewContainer* box = nullptr;
        QTRY_VERIFY((box = sheet->findChild<PINViewContainer*>(QStringLiteral("currentPin"))) && box->isVisible());
        for (const QString& name : { u"currentPin"_qs, u"newPin"_qs, u"confirmPin"_qs }) {
            box = sheet->findChild<PINViewContainer*>(name);
            QTRY_COMPARE(QApplication::focusWidget(), box->content());
            QTRY_COMPARE(FocusRing::ringedWidget(), box);
            // The frame sits in the nearest scroll area or window, not beside the box.
            QFocusFrame* ring = nullptr;
            for (QFocusFrame* frame : box->window()->findChildren<QFocusFrame*>(QStringLiteral("focusRing"))) {
                ring = frame->widget() == box ? frame : ring;
            }
            QVERIFY(ring && ring->isVisible());
            const QRect boxArea(box->mapToGlobal(QPoint(0, 0)), box->size());
            const QRect ringArea(ring->mapToGlobal(QPoint(0, 0)), ring->size());
            QVERIFY2(ringArea.contains(boxArea) && ringArea.center() == boxArea.center(),
                qPrintable(u"%1: ring %2,%3 %4x%5, box %6,%7 %8x%9"_qs.arg(name)
                               .arg(ringArea.x())
                               .arg(ringArea.y())
                               .arg(ringArea.width())
                               .arg(ringArea.height())
                               .arg(boxArea.x())
                               .arg(boxArea.y())
                               .arg(boxArea.width())
                               .arg(boxArea.height())));
            test::saveScreenshot(*sheet, u"pin-setup-ring-"_qs + name + u".png"_qs);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
};

QTEST_MAIN(TestUserView)
#include "TestUserView.moc"
