#include <QSignalSpy>
#include <QTest>

#include "app/Onboarding/LoginPasswordViewModel.h"
#include "app/Onboarding/LoginViewModel.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Analytics/AppTracking.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"

using namespace quillmar;
using quillmar::test::FakeWebService;
using Destination = OnboardingNavigationViewModel::Destination;

namespace {

// Keeps every request event and page view in the order reported, as readable lines.
class RecordingTracker : public AppTracking {
public:
    QStringList lines;

    void logFailedEvent(AppEvents, const TrackingParameters&) override { }
    void logGeneralEvent(AppEvents, const TrackingParameters&) override { }
    void logPageView(PageEvent event, const TrackingParameters&) override
    {
        lines.append(QStringLiteral("page ") + enumText(event));
    }
    void logFailedRequest(RequestEvent event, const TrackingParameters& parameters) override
    {
        lines.append(QStringLiteral("failed ") + enumText(event)
            + (parameters ? QStringLiteral(" ") + parameters->value(QStringLiteral("error")).toString() : QString()));
    }
    void logSuccessfulRequest(RequestEvent event, const TrackingParameters&) override
    {
        lines.append(QStringLiteral("succeeded ") + enumText(event));
    }
    void logAction(ActionEvent, const TrackingParameters&) override { }
    void setUserProperty(const QString&, const QString&) override { }
};

QJsonObject loginAnswer()
{
    return { { QStringLiteral("email"), QStringLiteral("ada@example.com") },
        { QStringLiteral("name"), QStringLiteral("Ada") },
        { QStringLiteral("loginId"), QStringLiteral("11111111-1111-4111-8111-111111111111") },
        { QStringLiteral("userId"), QStringLiteral("22222222-2222-4222-8222-222222222222") } };
}

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::shared_ptr<AuthenticationClient> m_authentication;
    std::shared_ptr<RecordingTracker> m_tracker;
    std::shared_ptr<platform::RecordingUrlOpener> m_urlOpener;
    std::unique_ptr<OnboardingNavigationViewModel> m_navigation;
    QList<BannerData> m_banners;
    ObservationToken m_bannerObservation;

    void answerLogin(int status, QJsonObject fields = {})
    {
        m_service->on("POST", QStringLiteral("/api/login"), FakeWebService::Response::envelope(status, fields));
    }

    QList<Destination> pushed() const
    {
        QList<Destination> destinations;
        for (const QVariant& value : m_navigation->path())
            destinations.append(value.value<Destination>());
        return destinations;
    }

    QStringList bannerTexts() const
    {
        QStringList texts;
        for (const BannerData& banner : m_banners)
            texts.append(banner.title + QStringLiteral(" / ") + banner.detail);
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_authentication = std::make_shared<AuthenticationClient>(m_service->makeClient());
        m_tracker = std::make_shared<RecordingTracker>();
        m_urlOpener = std::make_shared<platform::RecordingUrlOpener>();
        m_navigation = std::make_unique<OnboardingNavigationViewModel>(OnboardingType::login(), m_tracker);
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                m_banners.append(notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>());
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        m_navigation.reset();
        m_service.reset();
    }

    void probeRoutesByTheServiceAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("pushesPassword");
        QTest::addColumn<bool>("opensRegistration");
        QTest::addColumn<QStringList>("banners");
        QTest::addColumn<QStringList>("tracking");
        QTest::newRow("invalid password") << -22 << true << false << QStringList() << QStringList();
        QTest::newRow("unconfirmed") << -25 << true << false << QStringList() << QStringList();
        QTest::newRow("no password set") << -37 << true << false << QStringList() << QStringList();
        QTest::newRow("no such account") << -21 << false << true << QStringList()
                                         << QStringList { QStringLiteral("failed tryLogin Invalid Email") };
        QTest::newRow("different account")
            << -31 << false << false
            << QStringList { QStringLiteral("Login Error / Email Associated with Different Account") }
            << QStringList { QStringLiteral("failed tryLogin Email Associated with Different Account") };
        QTest::newRow("empty password accepted")
            << 0 << false << false << QStringList { QStringLiteral("Server Error / Invalid Request") }
            << QStringList { QStringLiteral("succeeded tryLogin"),
                   QStringLiteral("failed tryLogin Login should have failed") };
    }
    void probeRoutesByTheServiceAnswer()
    {
        QFETCH(int, status);
        QFETCH(bool, pushesPassword);
        QFETCH(bool, opensRegistration);
        QFETCH(QStringList, banners);
        QFETCH(QStringList, tracking);
        answerLogin(status, status == 0 ? loginAnswer() : QJsonObject {});
        LoginViewModel model(m_authentication, m_tracker, m_urlOpener);
        QSignalSpy focus(&model, &LoginViewModel::focusRequested);
        // Stray spaces around a mixed-case address: trimmed, never lower-cased.
        model.setEmail(QStringLiteral(" Ada+vault@Example.com "));

        test::await(model.continueSignIn(*m_navigation));

        const QList<FakeWebService::Request> requests = m_service->requestsTo(QStringLiteral("/api/login"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(
            requests.first().json().value(QStringLiteral("email")).toString(), QStringLiteral("Ada+vault@Example.com"));
        QCOMPARE(requests.first().json().value(QStringLiteral("password")).toString(), QString());
        QCOMPARE(pushed(),
            pushesPassword ? QList<Destination> { Destination::Password { QStringLiteral("Ada+vault@Example.com") } }
                           : QList<Destination> {});
        QCOMPARE(m_urlOpener->opened.size(), opensRegistration ? 1 : 0);
        if (opensRegistration) {
            const QString link = m_urlOpener->opened.first().toString(QUrl::FullyEncoded);
            QVERIFY2(link.endsWith(QStringLiteral("email=Ada%2Bvault@Example.com")), qPrintable(link));
        }
        QTRY_COMPARE(bannerTexts(), banners);
        QCOMPARE(focus.size(), banners.isEmpty() ? 0 : 1);
        QCOMPARE(m_tracker->lines, tracking);
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::enabled);
    }

    void controlFollowsTheAddressButReturnStillProbes()
    {
        answerLogin(-22);
        LoginViewModel model(m_authentication, m_tracker, m_urlOpener);
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::disabled);
        model.setEmail(QStringLiteral("ada@example.com"));
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::enabled);
        model.setEmail(QStringLiteral("ada"));
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::disabled);
        test::await(model.continueSignIn(*m_navigation));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).size(), 1);
    }

    void aSecondPressWhileProbingIsIgnored()
    {
        m_service->on("POST", QStringLiteral("/api/login"), FakeWebService::Response::envelope(-22).delayedBy(50));
        LoginViewModel model(m_authentication, m_tracker, m_urlOpener);
        model.setEmail(QStringLiteral("ada@example.com"));
        auto first = model.continueSignIn(*m_navigation);
        auto second = model.continueSignIn(*m_navigation);
        test::await(std::move(second));
        test::await(std::move(first));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).size(), 1);
        QCOMPARE(m_navigation->path().size(), 1);
    }

    void passwordStepMovesOnByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expectedCase");
        QTest::newRow("login") << int(LoginPasswordViewModel::Kind::login)
                               << int(Destination(Destination::ChooseKeyType {}).index());
        QTest::newRow("add key") << int(LoginPasswordViewModel::Kind::addKey)
                                 << int(Destination(Destination::ChooseKeyType {}).index());
        QTest::newRow("add lock") << int(LoginPasswordViewModel::Kind::addLock)
                                  << int(Destination(Destination::DownloadLockApp {}).index());
    }
    void passwordStepMovesOnByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, expectedCase);
        answerLogin(0, loginAnswer());
        LoginPasswordViewModel model(
            QStringLiteral("ada@example.com"), LoginPasswordViewModel::Kind(kind), m_authentication);
        model.setPassword(QStringLiteral("correct horse"));
        test::await(model.login(*m_navigation));
        QCOMPARE(pushed().size(), 1);
        QCOMPARE(int(pushed().first().index()), expectedCase);
        QVERIFY(std::holds_alternative<ConfirmPasswordState::Confirmed>(model.state().value()));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).first().json().value(QStringLiteral("password")),
            QJsonValue(QStringLiteral("correct horse")));
    }

    void passwordStepFailures()
    {
        LoginPasswordViewModel model(
            QStringLiteral("ada@example.com"), LoginPasswordViewModel::Kind::login, m_authentication);
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::disabled);
        model.setPassword(QStringLiteral("typed secret"));
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::enabled);

        answerLogin(-22);
        test::await(model.login(*m_navigation));
        QVERIFY(model.state().invalidPassword());
        QVERIFY(m_navigation->path().isEmpty());
        QCOMPARE(model.password(), QStringLiteral("typed secret"));

        answerLogin(-37);
        test::await(model.login(*m_navigation));
        QVERIFY(std::holds_alternative<ConfirmPasswordState::Error>(model.state().value()));
        QTRY_COMPARE(bannerTexts(), QStringList { QStringLiteral("Login Error / No Password Set") });
        QVERIFY(m_navigation->path().isEmpty());

        // An unconfirmed address goes on with the typed password, and the control works on return.
        answerLogin(-25);
        test::await(model.login(*m_navigation));
        const QList<Destination> expected { Destination::ConfirmEmail {
            QStringLiteral("ada@example.com"), QStringLiteral("typed secret") } };
        QCOMPARE(pushed(), expected);
        QVERIFY(std::holds_alternative<ConfirmPasswordState::Initial>(model.state().value()));
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::enabled);
    }

    void aSecondPasswordPressIsIgnored()
    {
        m_service->on(
            "POST", QStringLiteral("/api/login"), FakeWebService::Response::envelope(0, loginAnswer()).delayedBy(50));
        LoginPasswordViewModel model(
            QStringLiteral("ada@example.com"), LoginPasswordViewModel::Kind::login, m_authentication);
        model.setPassword(QStringLiteral("pw"));
        auto first = model.login(*m_navigation);
        QCOMPARE(model.buttonState(), ContinuousInputButtonState::loading);
        auto second = model.login(*m_navigation);
        test::await(std::move(second));
        test::await(std::move(first));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).size(), 1);
        QCOMPARE(m_navigation->path().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "TestSignIn.moc"
