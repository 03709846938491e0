#include <algorithm>

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTest>

#include "app/Onboarding/LoginViewModel.h"
#include "app/Onboarding/ui/ChooseFobOrQuillmarGoView.h"
#include "app/Onboarding/ui/ErrorLabel.h"
#include "app/Onboarding/ui/LoginView.h"
#include "app/Onboarding/ui/OnboardingNavigationView.h"
#include "app/Onboarding/Flow/ui/RecoveryCodeField.h"
#include "app/Settings/DebugSettingsViewModel.h"
#include "app/Settings/ui/DebugSettingsView.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/WebLinks.h"
#include "tests/app/Onboarding/ui/OnboardingScene.h"
#include "tests/support/LogLines.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/TextGap.h"

using namespace quillmar;
using Destination = OnboardingNavigationViewModel::Destination;

// What single screens do with their controls, apart from the models behind them.
class TestOnboardingScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OnboardingScene> m_scene;

private Q_SLOTS:
    void init() { m_scene = std::make_unique<test::OnboardingScene>(); }
    void cleanup() { m_scene.reset(); }

    void confirmFollowsTheTypedCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        const QString digits = QStringLiteral("0123456789abcdef0123456789ABCDEF");
        QTest::newRow("32 digits") << digits << true;
        QTest::newRow("31 digits") << digits.left(31) << true;
        QTest::newRow("30 digits") << digits.left(30) << false;
        QTest::newRow("O, I and L for digits") << QStringLiteral("O123-4567-89ab-cdef-OIL3-4567-89AB-CDEF") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("another letter") << digits.left(31) + QStringLiteral("x") << false;
    }
    void confirmFollowsTheTypedCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        int actions = 0;
        RecoveryCodeField field([&actions] { ++actions; });
        QTest::keyClicks(field.lineEdit(), typed);
        QCOMPARE(field.confirmButton()->isEnabled(), enabled);
        // Return submits whatever was typed.
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(actions, 1);
    }

    // The screens that open with a headline keep the large gap under its text, over their column's
    // own spacing, in the sheet the flows are shown in.
    void headlinesKeepTheirGapBelow_data()
    {
        QTest::addColumn<Destination>("screen");
        const LoginResponse login { QStringLiteral("ada@example.com"), QStringLiteral("Ada"), LoginId(LowercaseUUID()),
            UserId(LowercaseUUID()) };
        QTest::newRow("Confirm Email") << Destination(
            Destination::ConfirmEmail { QStringLiteral("ada@example.com"), QStringLiteral("unused") });
        QTest::newRow("Choose Key") << Destination(Destination::ChooseKeyType { login });
        QTest::newRow("lock app") << Destination(Destination::DownloadLockApp { login });
    }
    void headlinesKeepTheirGapBelow()
    {
        QFETCH(Destination, screen);
        auto* view = new OnboardingNavigationView(OnboardingType::login(), nullptr, m_scene->services());
        SheetHost sheet(nullptr, view, QSize(500, 500), BannerView::center(), *m_scene->clock);
        view->viewModel()->push(screen);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QList<Headline*> headings = view->currentPage()->findChildren<Headline*>();
        const auto headline = std::find_if(headings.cbegin(), headings.cend(),
            [](const Headline* heading) { return heading->metaObject() == &Headline::staticMetaObject; });
        QVERIFY(headline != headings.cend());
        QTRY_VERIFY((*headline)->isVisible());
        QWidget* below = test::widgetBelow(**headline);
        QVERIFY(below);
        const int least = int(Spacing::large) + test::layoutHolding(**headline)->spacing();
        QTRY_VERIFY2(test::gapUnderText(**headline, *below) >= least,
            qPrintable(
                QStringLiteral("%1 under the text, %2 wanted").arg(test::gapUnderText(**headline, *below)).arg(least)));
    }

    void theKeylessChoiceHidesForAnAccountAlreadyHere()
    {
        OnboardingNavigationView view(OnboardingType::login(), nullptr, m_scene->services());
        const LoginResponse login { QStringLiteral("ada@example.com"), QStringLiteral("Ada"), LoginId(LowercaseUUID()),
            UserId(LowercaseUUID()) };
        view.viewModel()->push(Destination::ChooseKeyType { login });
        auto* page = qobject_cast<ChooseFobOrQuillmarGoView*>(view.currentPage());
        QVERIFY(page);
        view.show();
        QVERIFY(page->keylessButton()->isVisible());

        view.viewModel()->resetPath();
        m_scene->users().addUser(User::make(login));
        view.viewModel()->push(Destination::ChooseKeyType { login });
        page = qobject_cast<ChooseFobOrQuillmarGoView*>(view.currentPage());
        QVERIFY(page);
        QVERIFY(!page->keylessButton()->isVisible());
        QVERIFY(page->keylessButton()->sizePolicy().retainSizeWhenHidden());
    }

    // The phone-key choice's chevron is secondary; the fob choice's chevron is drawn in its label's
    // colour, which turns grey with its text when the window is not the active one.
    void theKeyChoicesChevronsFollowTheirLabels()
    {
        OnboardingNavigationView view(OnboardingType::login(), nullptr, m_scene->services());
        const LoginResponse login { QStringLiteral("ada@example.com"), QStringLiteral("Ada"), LoginId(LowercaseUUID()),
            UserId(LowercaseUUID()) };
        view.viewModel()->push(Destination::ChooseKeyType { login });
        auto* page = qobject_cast<ChooseFobOrQuillmarGoView*>(view.currentPage());
        QVERIFY(page);
        QWidget other;
        other.show();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The colour a symbol is drawn in: its most opaque pixel.
        const auto drawnIn = [](const QImage& symbol) {
            QColor strongest(Qt::transparent);
            for (int y = 0; y < symbol.height(); ++y) {
                for (int x = 0; x < symbol.width(); ++x) {
                    if (symbol.pixelColor(x, y).alpha() > strongest.alpha()) {
                        strongest = symbol.pixelColor(x, y);
                    }
                }
            }
            strongest.setAlpha(255);
            return strongest;
        };
        // Tinted drawings lose a step to premultiplied rounding.
        const auto near = [](const QColor& drawn, const QColor& wanted) {
            return qAbs(drawn.red() - wanted.red()) <= 3 && qAbs(drawn.green() - wanted.green()) <= 3
                && qAbs(drawn.blue() - wanted.blue()) <= 3;
        };
        const auto* chevron = page->quillmarGoButton()->findChild<QLabel*>(QStringLiteral("chevron"));
        QVERIFY(chevron);
        QVERIFY(near(drawnIn(chevron->pixmap().toImage()), colorOf(ColorName::secondary)));
        QPushButton* fob = page->fobButton();
        const auto fobChevron = [&] { return drawnIn(fob->icon().pixmap(QSize(12, 12)).toImage()); };

        view.activateWindow();
        QTRY_VERIFY(view.isActiveWindow());
        QTRY_VERIFY(near(fobChevron(), fob->palette().color(QPalette::Active, QPalette::ButtonText)));
        other.activateWindow();
        QTRY_VERIFY(!view.isActiveWindow());
        const QColor inactiveText = fob->palette().color(QPalette::Inactive, QPalette::ButtonText);
        QVERIFY(inactiveText != fob->palette().color(QPalette::Active, QPalette::ButtonText));
        QTRY_VERIFY(near(fobChevron(), inactiveText));
    }

    // The phone choice's middle symbol is an arrow with its shaft, not a bare chevron: the shaft's
    // outline crosses the left third of the symbol, where a chevron's strokes leave the middle empty.
    void theKeyChoicesArrowHasAShaft()
    {
        OnboardingNavigationView view(OnboardingType::login(), nullptr, m_scene->services());
        view.viewModel()->push(Destination::ChooseKeyType { LoginResponse { QStringLiteral("ada@example.com"),
            QStringLiteral("Ada"), LoginId(LowercaseUUID()), UserId(LowercaseUUID()) } });
        auto* page = qobject_cast<ChooseFobOrQuillmarGoView*>(view.currentPage());
        QVERIFY(page);
        const auto* arrow = page->quillmarGoButton()->findChild<QLabel*>(QStringLiteral("arrow"));
        QVERIFY(arrow);
        const QImage drawn = arrow->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const int middle = drawn.height() / 2;
        int inkedRows = 0;
        for (int y = middle - drawn.height() / 8; y <= middle + drawn.height() / 8; ++y) {
            bool inked = false;
            for (int x = 0; x < drawn.width() / 3; ++x) {
                inked = inked || qAlpha(drawn.pixel(x, y)) > 128;
            }
            inkedRows += inked ? 1 : 0;
        }
        QVERIFY2(inkedRows > drawn.height() / 8, qPrintable(QString::number(inkedRows)));
    }

    void privacyPolicyOpensThePrivacyPage()
    {
        OnboardingNavigationView view(OnboardingType::login(), nullptr, m_scene->services());
        view.show();
        view.findChild<QAbstractButton*>(QStringLiteral("privacyPolicy"))->click();
        QCOMPARE(m_scene->urlOpener->opened, QList<QUrl> { WebLinks::privacyPolicy() });
    }

    // An address with no account goes to the sign-up page; when no browser takes the page, a banner
    // names it so that the user can open it by hand.
    void anUnknownAddressNamesTheSignUpPageWhenNoBrowserOpens()
    {
        m_scene->urlOpener->accepts = false;
        OnboardingNavigationView view(OnboardingType::login(), nullptr, m_scene->services());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* page = qobject_cast<LoginView*>(view.currentPage());
        QVERIFY(page);
        QTest::keyClicks(page->emailField(), u"nobody@example.com"_qs);
        QTest::keyClick(page->emailField(), Qt::Key_Return);
        const QUrl signUp = WebLinks::registerUser(u"nobody@example.com"_qs);
        QTRY_COMPARE(m_scene->urlOpener->opened, QList<QUrl> { signUp });
        QTRY_COMPARE(m_scene->banners,
            QStringList { u"No browser opened / Open %1 in your browser."_qs.arg(signUp.toDisplayString()) });
        QCOMPARE(view.currentPage(), page);
    }

    // A first account's screen fades its form and privacy link in each time it shows; a further
    // account's is opaque from the start, and its fade changes nothing.
    void theEmailScreenFadesInWhenShown_data()
    {
        QTest::addColumn<bool>("firstAccount");
        QTest::addColumn<qreal>("built");
        QTest::newRow("new account") << true << 0.0;
        QTest::newRow("add account") << false << 1.0;
    }
    void theEmailScreenFadesInWhenShown()
    {
        QFETCH(bool, firstAccount);
        QFETCH(qreal, built);
        OnboardingNavigationView view(
            firstAccount ? OnboardingType::login() : OnboardingType::manageAccounts(), nullptr, m_scene->services());
        if (!firstAccount)
            view.viewModel()->push(Destination::AddAccount {});
        auto* page = qobject_cast<LoginView*>(view.currentPage());
        QVERIFY(page);
        QList<QGraphicsOpacityEffect*> faded { qobject_cast<QGraphicsOpacityEffect*>(
            page->findChild<QWidget*>(QStringLiteral("loginForm"))->graphicsEffect()) };
        if (auto* privacy = page->findChild<QWidget*>(QStringLiteral("privacyPolicy")))
            faded.append(qobject_cast<QGraphicsOpacityEffect*>(privacy->graphicsEffect()));
        QCOMPARE(faded.size(), firstAccount ? 2 : 1);
        QCOMPARE(page->opacity(), built);
        for (QGraphicsOpacityEffect* effect : faded)
            QCOMPARE(effect->opacity(), built);
        QCOMPARE(page->fadeIn()->state(), QAbstractAnimation::Stopped);

        view.show();
        QPropertyAnimation* fade = page->fadeIn();
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        QCOMPARE(fade->startValue().toReal(), built);
        QCOMPARE(fade->endValue().toReal(), 1.0);
        QCOMPARE(fade->duration(), 2000);
        QCOMPARE(fade->easingCurve().type(), QEasingCurve::InOutQuad);
        fade->setCurrentTime(fade->duration());
        QCOMPARE(page->opacity(), 1.0);
        for (QGraphicsOpacityEffect* effect : faded)
            QCOMPARE(effect->opacity(), 1.0);
    }

    // Text that cannot be an address is neither sent nor taken for a new account's address (which
    // would open the registration page): the field says why, until the address is edited.
    void anAddressThatCannotBeOneStaysOnTheScreen_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QString() << u"Please Enter Email Address"_qs;
        QTest::newRow("spaces only") << u"   "_qs << u"Please Enter Email Address"_qs;
        QTest::newRow("a tab inside") << u"ada\t@example.com"_qs << u"Email Address Contains Invalid Characters"_qs;
        QTest::newRow("a bell inside") << u"ada@exa\u0007mple.com"_qs
                                       << u"Email Address Contains Invalid Characters"_qs;
    }
    void anAddressThatCannotBeOneStaysOnTheScreen()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, error);
        OnboardingNavigationView view(OnboardingType::login(), nullptr, m_scene->services());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* page = qobject_cast<LoginView*>(view.currentPage());
        QVERIFY(page);
        QLineEdit* field = page->emailField();
        field->insert(pasted);
        QCOMPARE(field->text(), pasted);

        const qsizetype madeBefore = test::requestsMade(u"login");
        QTest::keyClick(field, Qt::Key_Return);
        // The check, and any step it would have queued towards a request, have run.
        QVERIFY(test::drained(page, 3));
        QCOMPARE(page->emailError()->text(), error);
        QVERIFY(page->emailError()->isVisible());
        QVERIFY(m_scene->urlOpener->opened.isEmpty());
        QCOMPARE(test::requestsMade(u"login"), madeBefore);
        QVERIFY(m_scene->demo->web().requestsTo(QStringLiteral("/api/login")).isEmpty());
        QVERIFY(page->viewModel()->buttonState() != ContinuousInputButtonState::loading);

        QTest::keyClicks(field, u"a"_qs);
        QCOMPARE(page->emailError()->text(), QString());
    }

    // Where the host builds the developer controls, the sign-in screen opens them in a sheet; where
    // it does not, the screen has no way to them.
    void theSignInScreenOpensTheDebugSettingsOnlyWithTheirBuilder()
    {
        {
            OnboardingNavigationView plain(OnboardingType::login(), nullptr, m_scene->services());
            auto* page = qobject_cast<LoginView*>(plain.currentPage());
            QVERIFY(page);
            QVERIFY(!page->findChild<QAbstractButton*>(QStringLiteral("debugSettingsButton")));
        }
        OnboardingServices services = m_scene->services();
        services.makeDebugSettings = [this]() -> QWidget* {
            return new DebugSettingsView(
                new DebugSettingsViewModel(debugSettingsServices(*m_scene->container)), *m_scene->appManager);
        };
        OnboardingNavigationView view(OnboardingType::login(), nullptr, services);
        view.resize(600, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* page = qobject_cast<LoginView*>(view.currentPage());
        QVERIFY(page);
        page->fadeIn()->setCurrentTime(page->fadeIn()->duration());
        auto* button = page->findChild<QAbstractButton*>(QStringLiteral("debugSettingsButton"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), u"Debug Settings"_qs);

        QTest::mouseClick(button, Qt::LeftButton);
        SheetHost* sheet = nullptr;
        QTRY_VERIFY((sheet = view.findChild<SheetHost*>()) && sheet->isVisible());
        auto* debug = sheet->findChild<DebugSettingsView*>();
        QVERIFY(debug && debug->isVisible());
        // The sheet's "Close" ends it.
        QPointer<SheetHost> open(sheet);
        sheet->findChild<QAbstractButton*>(QStringLiteral("navigationClose"))->click();
        QTRY_VERIFY(open.isNull() || !open->isVisible());
    }

    // "Add Account" is the e-mail screen without the logo and the privacy link.
    void addAccountIsTheBareEmailScreen()
    {
        OnboardingNavigationView view(OnboardingType::manageAccounts(), nullptr, m_scene->services());
        view.viewModel()->push(Destination::AddAccount {});
        auto* page = qobject_cast<LoginView*>(view.currentPage());
        QVERIFY(page);
        QCOMPARE(page->context(), LoginView::Context::addAccount);
        QVERIFY(!page->findChild<QAbstractButton*>(QStringLiteral("privacyPolicy")));
    }
};

QTEST_MAIN(TestOnboardingScreens)
#include "TestOnboardingScreens.moc"
