#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/Onboarding/AccountPanePage.h"
#include "app/Onboarding/ui/ChooseFobOrQuillmarGoView.h"
#include "app/Onboarding/ui/ConfirmRecoveryCodeView.h"
#include "app/Onboarding/ui/LoginPasswordView.h"
#include "app/Onboarding/ui/LoginView.h"
#include "app/Onboarding/ui/MatchedGeometryTransition.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Onboarding/ui/RegisterUserView.h"
#include "app/Shell/ui/LogoHeaderComponent.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Vault/VaultState.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/InitialIconStyle.h"
#include "core/DesignKit/ui/Icon.h"
#include "core/DesignKit/ui/InitialIcon.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/QMTextField.h"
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

// One of each screen this container builds itself.
QList<Destination> everyScreen()
{
    return { Destination::Password { QStringLiteral("ada@example.com") },
        Destination::RegisterUser { QStringLiteral("ada@example.com") },
        Destination::ConfirmEmail { QStringLiteral("ada@example.com"), QStringLiteral("secret-pass") },
        Destination::ChooseKeyType { sceneLogin() }, Destination::AddAccount {},
        Destination::ConfirmRecoveryCode { sceneLogin(), scenePublicKey }, Destination::FobInstruction { sceneLogin() },
        Destination::KeySearching { sceneLogin(), true }, Destination::DownloadLockApp { sceneLogin() } };
}

// A splash as the shell's has it: the logo header stretched across the middle of the screen.
QWidget* splashWithLogo()
{
    auto* splash = new QWidget;
    splash->setObjectName(QStringLiteral("splash"));
    auto* column = new QVBoxLayout(splash);
    column->addStretch();
    column->addWidget(new LogoHeaderComponent(splash));
    column->addStretch();
    return splash;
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
        QTest::newRow("manage accounts") << OnboardingType::manageAccounts() << "manageAccounts"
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

    // The list follows the store's order and opens a pane without changing the active account; "Add
    // Account" pushes the sign-in page once and reports one page view.
    void theAccountListOpensPanesAndAddsAccounts()
    {
        const auto ann = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"),
            *UserId::fromString(u"6f0c2b1a-1d2e-4f30-8a41-5b6c7d8e9f01"), {});
        const auto bob = User::make(QStringLiteral("bob@example.com"), QStringLiteral("Ann"),
            *UserId::fromString(u"7f0c2b1a-1d2e-4f30-8a41-5b6c7d8e9f02"), {});
        m_scene->users().setUsers({ ann, bob });
        m_scene->users().setActiveUser(ann->id());
        OnboardingServices services = m_scene->services();
        QList<std::shared_ptr<User>> opened;
        services.registerAccountPages = [&opened](NavigationStack& stack, OnboardingNavigationViewModel&) {
            stack.registerPage<AccountPanePage>([&opened](const AccountPanePage& page) {
                opened.append(page.user);
                return new QWidget();
            });
        };
        OnboardingNavigationView view(OnboardingType::manageAccounts(), nullptr, services);
        view.show();
        const QList<QPushButton*> rows = view.findChildren<QPushButton*>(QStringLiteral("accountRow"));
        QCOMPARE(rows.size(), 2);
        QStringList emails;
        for (QPushButton* row : rows) {
            emails.append(row->findChild<QLabel*>(QStringLiteral("accountEmail"))->text());
        }
        QCOMPARE(emails, (QStringList { "ann@example.com", "bob@example.com" }));
        rows.at(1)->click();
        QCOMPARE(opened, QList<std::shared_ptr<User>> { bob });
        QCOMPARE(m_scene->users().activeUser(), ann);
        view.viewModel()->popLast();

        const QString addAccountPage = enumText(PageEvent::addAccount);
        QCOMPARE(m_scene->tracker->pages.count(addAccountPage), 0);
        view.findChild<QPushButton*>(QStringLiteral("addAccount"))->click();
        QCOMPARE(view.viewModel()->path().size(), 1);
        QVERIFY(view.viewModel()
                    ->path()
                    .constFirst()
                    .value<OnboardingNavigationView::Destination>()
                    .as<OnboardingNavigationView::Destination::AddAccount>());
        QCOMPARE(m_scene->tracker->pages.count(addAccountPage), 1);
    }

    // Each row's letter icon takes its colour from the row's position, so two people of one name read
    // apart; a pending group-share request puts its symbol at the row's end while it lasts.
    void accountRowsShowTheirPositionAndAGroupShareRequest()
    {
        const auto first = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann Lee"),
            *UserId::fromString(u"6f0c2b1a-1d2e-4f30-8a41-5b6c7d8e9f01"), {});
        const auto second = User::make(QStringLiteral("ann@example.org"), QStringLiteral("Ann Lee"),
            *UserId::fromString(u"7f0c2b1a-1d2e-4f30-8a41-5b6c7d8e9f02"), {});
        m_scene->users().setUsers({ first, second });
        OnboardingNavigationView view(OnboardingType::manageAccounts(), nullptr, m_scene->services());
        view.show();
        const auto rows = [&view] { return view.findChildren<QPushButton*>(QStringLiteral("accountRow")); };
        QCOMPARE(rows().size(), 2);
        QList<QColor> backgrounds;
        for (int i = 0; i < 2; ++i) {
            auto* icon = rows().at(i)->findChild<InitialIcon*>();
            QCOMPARE(icon->text(), QStringLiteral("AL"));
            const QColor drawn = icon->grab().toImage().pixelColor(2, icon->height() / 2);
            QCOMPARE(drawn, colorOf(InitialIconStyle::backgroundOf(i)));
            backgrounds.append(drawn);
            QVERIFY(!rows().at(i)->findChild<Icon*>(QStringLiteral("groupShareRequest")));
        }
        QVERIFY(backgrounds.at(0) != backgrounds.at(1));

        VaultState request;
        request.groupShareRequests = { GroupShareRequest {} };
        second->setGroupShareRequest(request);
        QTRY_VERIFY(rows().size() == 2 && rows().at(1)->findChild<Icon*>(QStringLiteral("groupShareRequest")));
        auto* symbol = rows().at(1)->findChild<Icon*>(QStringLiteral("groupShareRequest"));
        QCOMPARE(symbol->name(), QStringLiteral("person.3.sequence.fill"));
        QTRY_VERIFY(symbol->isVisible());
        // Drawn as the name says: three people side by side, filled, so a line through their heads
        // meets three blots of ink (an outline head would show two edges).
        const QImage drawn = symbol->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const int headRow = drawn.height() * 15 / 44;
        int blots = 0;
        bool inInk = false;
        for (int x = 0; x < drawn.width(); ++x) {
            const bool ink = qAlpha(drawn.pixel(x, headRow)) > 40;
            blots += ink && !inInk ? 1 : 0;
            inInk = ink;
        }
        QCOMPARE(blots, 3);
        QVERIFY(!rows().at(0)->findChild<Icon*>(QStringLiteral("groupShareRequest")));
        second->setGroupShareRequest(std::nullopt);
        QTRY_VERIFY(rows().size() == 2 && !rows().at(1)->findChild<Icon*>(QStringLiteral("groupShareRequest")));
    }

    // In the account sheet Return in the e-mail field signs in; it pressed the header's back button
    // too, which took the page away.
    void returnOnTheAddAccountPageStaysOnIt()
    {
        QDialog sheet;
        auto* view = new OnboardingNavigationView(OnboardingType::manageAccounts(), nullptr, m_scene->services());
        auto* layout = new QVBoxLayout(&sheet);
        layout->addWidget(view);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        view->findChild<QPushButton*>(QStringLiteral("addAccount"))->click();
        auto* login = view->findChild<LoginView*>();
        QVERIFY(login);
        auto* email = login->emailField();
        QVERIFY(email);
        email->setFocus();
        QTest::keyClicks(email, m_scene->demo->seed().fresh.email);
        QTest::keyClick(email, Qt::Key_Return);
        QVERIFY(!view->viewModel()->path().isEmpty());
        QTRY_COMPARE(view->viewModel()->path().size(), 2);
        QVERIFY(sheet.isVisible());
    }

    void anEmptyStoreOffersOnlyAddAccount()
    {
        OnboardingNavigationView view(OnboardingType::manageAccounts(), nullptr, m_scene->services());
        view.show();
        QVERIFY(view.findChildren<QPushButton*>(QStringLiteral("accountRow")).isEmpty());
        QVERIFY(view.findChild<QPushButton*>(QStringLiteral("addAccount"))->isVisible());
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

    // When the splash gives way inside its animation, the logo travels from its place on the splash to
    // the e-mail screen's header (the real header logo hidden meanwhile) while the splash fades out;
    // given way at once, the e-mail screen simply replaces it.
    void theLogoMovesToTheHeaderWhenTheSplashGivesWay_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("inside the animation") << true;
        QTest::newRow("at once") << false;
    }
    void theLogoMovesToTheHeaderWhenTheSplashGivesWay()
    {
        QFETCH(bool, animated);
        QWidget* splash = splashWithLogo();
        const auto view = makeView(OnboardingType::login(), splash);
        const QString logo = QStringLiteral("logoView");
        const QRect onSplash = MatchedGeometryTransition::frameOf(logo, *splash, *view);
        QVERIFY(!onSplash.isEmpty());

        if (animated)
            view->uncover();
        else
            view->uncoverAtOnce();
        auto* page = qobject_cast<LoginView*>(view->currentPage());
        QVERIFY(page);
        QWidget* header = page->findChild<QWidget*>(logo);
        MatchedGeometryTransition* move = view->logoTransition();
        QCOMPARE(move->isRunning(), animated);
        QCOMPARE(view->splashFade() != nullptr, animated);
        QCOMPARE(header->graphicsEffect() != nullptr, animated);
        if (!animated)
            return;

        QCOMPARE(view->splashFade()->endValue().toReal(), 0.0);
        QCOMPARE(move->startGeometry(), onSplash);
        QCOMPARE(move->floatingCopy()->geometry(), onSplash);
        QCOMPARE(move->animation()->endValue().toRect(), move->endGeometry());
        QCOMPARE(move->animation()->duration(), MatchedGeometryTransition::DefaultMilliseconds);
        // The landing place is where the header logo stays once every layout has settled.
        QCoreApplication::processEvents();
        const QRect inHeader = MatchedGeometryTransition::frameOf(logo, *page, *view);
        QCOMPARE(move->endGeometry(), inHeader);
        QVERIFY(inHeader != onSplash);

        move->animation()->setCurrentTime(move->animation()->duration());
        QVERIFY(!move->isRunning());
        QVERIFY(!header->graphicsEffect());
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
        const auto view = makeView(OnboardingType::login(), splashWithLogo());
        const auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            QVERIFY(view->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png")));
        };
        view->uncover();
        QPropertyAnimation* travel = view->logoTransition()->animation();
        travel->setCurrentTime(travel->duration() / 2);
        view->splashFade()->setCurrentTime(view->splashFade()->duration() / 2);
        shoot(QStringLiteral("logo-travelling"));
        travel->setCurrentTime(travel->duration());
        QPropertyAnimation* fade = qobject_cast<LoginView*>(view->currentPage())->fadeIn();
        fade->setCurrentTime(fade->duration() / 2);
        shoot(QStringLiteral("email-mid-fade"));
        fade->setCurrentTime(fade->duration());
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
