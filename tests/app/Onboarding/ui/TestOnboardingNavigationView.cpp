#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/Onboarding/ui/ChooseFobOrQuillmarGoView.h"
#include "app/Onboarding/ui/ConfirmRecoveryCodeView.h"
#include "app/Onboarding/ui/LoginPasswordView.h"
#include "app/Onboarding/ui/LoginView.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Onboarding/ui/RegisterUserView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"

using namespace quillmar;
using Destination = OnboardingNavigationViewModel::Destination;
using Kind = OnboardingType::Kind;

Q_DECLARE_METATYPE(quillmar::OnboardingType)

namespace {

LoginResponse sceneLogin()
{
    return LoginResponse { QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
        LoginId(LowercaseUUID(QUuid("{11111111-1111-4111-8111-111111111111}"))),
        UserId(LowercaseUUID(QUuid("{22222222-2222-4222-8222-222222222222}"))) };
}

const PEM::PublicKey scenePublicKey { QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----") };

// One of each screen this container builds itself, and one seam.
QList<Destination> everyScreen()
{
    return { Destination::Password { QStringLiteral("ada@example.com") },
        Destination::RegisterUser { QStringLiteral("ada@example.com") },
        Destination::ConfirmEmail { QStringLiteral("ada@example.com"), QStringLiteral("secret-pass") },
        Destination::ChooseKeyType { sceneLogin() }, Destination::AddAccount {},
        Destination::ConfirmRecoveryCode { sceneLogin(), scenePublicKey }, Destination::FobInstruction { sceneLogin() },
        Destination::KeySearching { sceneLogin(), true }, Destination::DownloadLockApp { sceneLogin() } };
}

QString spokenName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

} // namespace

class TestOnboardingNavigationView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;

    std::unique_ptr<OnboardingNavigationView> makeView(const OnboardingType& type, QWidget* splash = nullptr)
    {
        auto view = std::make_unique<OnboardingNavigationView>(type, splash, m_scene->services());
        view->setPalette(darkPalette()); // as the application's windows have it
        view->resize(600, 600);
        view->show();
        return view;
    }

    static QAbstractButton* closeButton(OnboardingNavigationView& view)
    {
        return view.findChild<QAbstractButton*>(QStringLiteral("navigationClose"));
    }

private Q_SLOTS:
    void init() { m_scene = std::make_unique<test::OnboardingScene>(); }
    void cleanup() { m_scene.reset(); }

    void theRootFollowsTheOnboardingType_data()
    {
        QTest::addColumn<OnboardingType>("type");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("close");
        QTest::newRow("login") << OnboardingType::login() << "loginView"
                               << "Login" << false;
        QTest::newRow("add key") << OnboardingType::addKey(QStringLiteral("ada@example.com")) << "loginPasswordView"
                                 << "Add Key" << true;
        QTest::newRow("add lock") << OnboardingType::addLock(QStringLiteral("ada@example.com")) << "loginPasswordView"
                                  << "Add Lock" << true;
        QTest::newRow("manage accounts") << OnboardingType::manageAccounts() << "manageAccountsSeam"
                                         << "" << true;
    }
    void theRootFollowsTheOnboardingType()
    {
        QFETCH(OnboardingType, type);
        QFETCH(QString, root);
        QFETCH(QString, heading);
        QFETCH(bool, close);
        const auto view = makeView(type);
        QVERIFY(view->viewModel()->path().isEmpty());
        QCOMPARE(view->currentPage()->objectName(), root);
        QCOMPARE(view->hasCloseButton(), close);
        QCOMPARE(closeButton(*view) != nullptr, close);
        if (auto* password = qobject_cast<LoginPasswordView*>(view->currentPage())) {
            QCOMPARE(password->findChild<QLabel*>(QStringLiteral("passwordTitle"))->text(), heading);
            QCOMPARE(password->findChild<QLabel*>(QStringLiteral("passwordEmail"))->text(), type.email);
            QCOMPARE(password->viewModel()->email(), type.email);
        }
        if (auto* login = qobject_cast<LoginView*>(view->currentPage())) {
            QCOMPARE(login->findChild<QLabel*>(QStringLiteral("loginTitle"))->text(), heading);
            QVERIFY(login->findChild<QAbstractButton*>(QStringLiteral("privacyPolicy")));
        }
    }

    void closeDismissesFromAnyDepth_data()
    {
        QTest::addColumn<OnboardingType>("type");
        QTest::newRow("add key") << OnboardingType::addKey(QStringLiteral("ada@example.com"));
        QTest::newRow("add lock") << OnboardingType::addLock(QStringLiteral("ada@example.com"));
        QTest::newRow("manage accounts") << OnboardingType::manageAccounts();
    }
    void closeDismissesFromAnyDepth()
    {
        QFETCH(OnboardingType, type);
        const auto view = makeView(type);
        QSignalSpy dismissed(view.get(), &OnboardingNavigationView::dismissRequested);
        for (const Destination& destination : everyScreen()) {
            view->viewModel()->push(destination);
            QAbstractButton* close = closeButton(*view);
            QVERIFY(close && close->isVisible() && close->isEnabled());
        }
        closeButton(*view)->click();
        QCOMPARE(dismissed.size(), 1);
    }

    void loginHasNoCloseOnAnyScreen()
    {
        const auto view = makeView(OnboardingType::login());
        for (const Destination& destination : everyScreen()) {
            view->viewModel()->push(destination);
            QVERIFY(!closeButton(*view));
            for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
                QVERIFY(button->text() != QStringLiteral("Close") || !button->isVisible());
        }
    }

    void theSplashShowsUntilUncovered()
    {
        auto* splash = new QWidget;
        splash->setObjectName(QStringLiteral("splash"));
        const auto view = makeView(OnboardingType::login(), splash);
        QVERIFY(view->isShowingSplash());
        QCOMPARE(view->currentPage(), splash);
        QVERIFY(m_scene->tracker->pages.isEmpty()); // the e-mail screen has not been shown yet
        view->uncover();
        QVERIFY(!view->isShowingSplash());
        QVERIFY(qobject_cast<LoginView*>(view->currentPage()));
        QCOMPARE(m_scene->tracker->pages, QStringList { QStringLiteral("login") });
    }

    // A push builds only the new page: the ones below keep their state; the back button pops the
    // model's path too.
    void pagesFollowThePathBothWays()
    {
        const auto view = makeView(OnboardingType::login());
        OnboardingNavigationViewModel& model = *view->viewModel();
        model.push(Destination::Password { QStringLiteral("ada@example.com") });
        QWidget* password = view->currentPage();
        QVERIFY(qobject_cast<LoginPasswordView*>(password));
        model.push(Destination::ChooseKeyType { sceneLogin() });
        QVERIFY(qobject_cast<ChooseFobOrQuillmarGoView*>(view->currentPage()));
        QCOMPARE(view->navigationStack()->path().size(), 2);

        view->findChild<QAbstractButton*>(QStringLiteral("navigationBack"))->click();
        QCOMPARE(model.path().size(), 1);
        QCOMPARE(view->currentPage(), password);

        model.push(Destination::AddAccount {});
        model.resetPath();
        QVERIFY(view->navigationStack()->path().isEmpty());
        QVERIFY(qobject_cast<LoginView*>(view->currentPage()));
    }

    void pageViewsOfTheScreens_data()
    {
        QTest::addColumn<OnboardingType>("type");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("e-mail") << OnboardingType::login() << QStringList { "login" };
        QTest::newRow("add key") << OnboardingType::addKey(QStringLiteral("a@b.co")) << QStringList { "addKey" };
        QTest::newRow("add lock") << OnboardingType::addLock(QStringLiteral("a@b.co")) << QStringList { "addLock" };
    }
    void pageViewsOfTheScreens()
    {
        QFETCH(OnboardingType, type);
        QFETCH(QStringList, pages);
        const auto view = makeView(type);
        QCOMPARE(m_scene->tracker->pages, pages);
        m_scene->tracker->pages.clear();
        view->viewModel()->push(Destination::Password { QStringLiteral("a@b.co") });
        QCOMPARE(m_scene->tracker->pages, QStringList { QStringLiteral("loginPassword") });
    }

    void everyControlHasAName()
    {
        const auto view = makeView(OnboardingType::addKey(QStringLiteral("ada@example.com")));
        QList<QWidget*> pages { view->currentPage() };
        for (const Destination& destination : everyScreen()) {
            view->viewModel()->push(destination);
            pages.append(view->currentPage());
        }
        pages.append(view->findChild<NavigationStack*>());
        for (QWidget* page : pages) {
            for (QWidget* control : page->findChildren<QWidget*>()) {
                const bool isControl = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control);
                if (isControl && !control->isHidden())
                    QVERIFY2(!spokenName(control).isEmpty(),
                        qPrintable(page->objectName() + QStringLiteral(": ") + control->objectName()));
            }
        }
    }

    // Not a check: with QUILLMAR_SCREENSHOT_DIR set, the main screens are written there as PNG files.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("QUILLMAR_SCREENSHOT_DIR not set");
        QDir().mkpath(folder);
        const auto view = makeView(OnboardingType::login());
        const auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            QVERIFY(view->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png")));
        };
        shoot(QStringLiteral("email"));
        view->viewModel()->push(Destination::Password { QStringLiteral("ada@example.com") });
        shoot(QStringLiteral("password"));
        view->viewModel()->push(Destination::RegisterUser { QStringLiteral("ada@example.com") });
        shoot(QStringLiteral("registration"));
        view->viewModel()->push(Destination::ChooseKeyType { sceneLogin() });
        shoot(QStringLiteral("keytype"));
        view->viewModel()->push(Destination::ConfirmRecoveryCode { sceneLogin(), scenePublicKey });
        shoot(QStringLiteral("recovery"));
        view->viewModel()->push(Destination::ConfirmEmail { QStringLiteral("ada@example.com"), QStringLiteral("pw") });
        shoot(QStringLiteral("confirm"));
        const auto sheet = makeView(OnboardingType::addKey(QStringLiteral("ada@example.com")));
        QCoreApplication::processEvents();
        QVERIFY(sheet->grab().save(folder + QStringLiteral("/addkey.png")));
    }
};

QTEST_MAIN(TestOnboardingNavigationView)
#include "TestOnboardingNavigationView.moc"
