#include <QTest>

#include "app/Onboarding/ConfirmEmailViewModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "app/Onboarding/RegisterUserViewModel.h"
#include "core/Account/AuthenticationClient.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using quillmar::test::FakeWebService;
using Destination = OnboardingNavigationViewModel::Destination;
using namespace std::chrono_literals;

namespace {

QJsonObject registrationLogin()
{
    return { { QStringLiteral("email"), QStringLiteral("ada@example.com") },
        { QStringLiteral("name"), QStringLiteral("Ada") },
        { QStringLiteral("loginId"), QStringLiteral("11111111-1111-4111-8111-111111111111") },
        { QStringLiteral("userId"), QStringLiteral("22222222-2222-4222-8222-222222222222") } };
}

} // namespace

class TestRegistration : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::shared_ptr<AuthenticationClient> m_authentication;
    std::unique_ptr<OnboardingNavigationViewModel> m_navigation;
    QStringList m_banners;
    ObservationToken m_bannerObservation;

    QList<Destination> pushed() const
    {
        QList<Destination> destinations;
        for (const QVariant& value : m_navigation->path())
            destinations.append(value.value<Destination>());
        return destinations;
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_authentication = std::make_shared<AuthenticationClient>(m_service->makeClient());
        m_navigation = std::make_unique<OnboardingNavigationViewModel>(OnboardingType::login(), nullptr);
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                const auto banner = notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                m_banners.append(banner.title + QStringLiteral(" / ") + banner.detail);
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        m_navigation.reset();
        m_service.reset();
    }

    void validationStopsAtTheFirstFailingRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors"); // name, password, confirmation
        QTest::addColumn<QString>("nameAfter");
        const QString accented = QString::fromUtf16(u"e\u0301").repeated(7);
        QTest::newRow("blank name") << "   "
                                    << "password1"
                                    << "password1" << QStringList { "Please Enter Name", "", "" } << "";
        QTest::newRow("blank name and short password") << "\t "
                                                       << "short"
                                                       << "other" << QStringList { "Please Enter Name", "", "" } << "";
        QTest::newRow("line breaks kept, spaces around them trimmed")
            << QString::fromUtf16(u"\u00a0\t\nAda\u2028 \u3000") << "password1"
            << "password1" << QStringList { "", "", "" } << QString::fromUtf16(u"\nAda\u2028");
        QTest::newRow("seven characters")
            << "Ada"
            << "1234567"
            << "different" << QStringList { "", "Password Must Be At Least 8 Characters", "" } << "Ada";
        QTest::newRow("seven graphemes in fourteen code units")
            << "Ada" << accented << accented << QStringList { "", "Password Must Be At Least 8 Characters", "" }
            << "Ada";
        QTest::newRow("mismatch") << " Ada Lovelace "
                                  << "12345678"
                                  << "12345679" << QStringList { "", "", "Password Do Not Match" } << "Ada Lovelace";
        QTest::newRow("eight characters match") << "Ada"
                                                << "12345678"
                                                << "12345678" << QStringList { "", "", "" } << "Ada";
    }
    void validationStopsAtTheFirstFailingRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        QFETCH(QString, nameAfter);
        RegisterUserViewModel model(QStringLiteral("ada@example.com"), m_authentication);
        model.setName(name);
        model.setPassword(password);
        model.setConfirmPassword(confirmation);
        QCOMPARE(model.validate(), errors == QStringList({ "", "", "" }));
        QCOMPARE((QStringList { model.nameError(), model.passwordError(), model.confirmPasswordError() }), errors);
        QCOMPARE(model.name(), nameAfter);
    }

    void registrationGoesOnToConfirmationWithTheTypedPassword()
    {
        m_service->on("PUT", QStringLiteral("/api/register"),
            FakeWebService::Response::envelope(0,
                { { QStringLiteral("userId"), QStringLiteral("22222222-2222-4222-8222-222222222222") },
                    { QStringLiteral("token"), QStringLiteral("33333333-3333-4333-8333-333333333333") } })
                .delayedBy(30));
        RegisterUserViewModel model(QStringLiteral("ada@example.com"), m_authentication);
        model.setName(QStringLiteral(" Ada "));
        model.setPassword(QStringLiteral("12345678"));
        model.setConfirmPassword(QStringLiteral("12345678"));
        auto first = model.submit(*m_navigation);
        auto second = model.submit(*m_navigation);
        test::await(std::move(second));
        test::await(std::move(first));
        const auto requests = m_service->requestsTo(QStringLiteral("/api/register"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().json().value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
        const QList<Destination> expected { Destination::ConfirmEmail {
            QStringLiteral("ada@example.com"), QStringLiteral("12345678") } };
        QCOMPARE(pushed(), expected);
    }

    void aRefusedRegistrationKeepsTheForm()
    {
        m_service->on("PUT", QStringLiteral("/api/register"), FakeWebService::Response::envelope(-31));
        RegisterUserViewModel model(QStringLiteral("ada@example.com"), m_authentication);
        model.setName(QStringLiteral("Ada"));
        model.setPassword(QStringLiteral("12345678"));
        model.setConfirmPassword(QStringLiteral("12345678"));
        test::await(model.submit(*m_navigation));
        QTRY_COMPARE(
            m_banners, QStringList { QStringLiteral("Login Error / Email Associated with Different Account") });
        QVERIFY(m_navigation->path().isEmpty());
        QCOMPARE(model.password(), QStringLiteral("12345678"));
        QVERIFY(!model.isBusy());
    }

    void confirmationChecksEveryFiveSecondsOneAtATime()
    {
        // Unconfirmed twice, then a slow success that outlasts the next tick.
        m_service->onSequence("POST", QStringLiteral("/api/login"),
            { FakeWebService::Response::envelope(-25), FakeWebService::Response::envelope(-25),
                FakeWebService::Response::envelope(0, registrationLogin()).delayedBy(200) });
        auto clock = std::make_shared<test::ManualClock>();
        ConfirmEmailViewModel model(
            QStringLiteral("ada@example.com"), QStringLiteral("typed secret"), m_authentication, clock, *m_navigation);
        // With the queue drained, the client's log shows every check that was started, even one still on
        // its way to the service.
        const qsizetype madeBefore = test::requestsMade(u"login");
        model.start();
        clock->advance(4999ms);
        QVERIFY(test::drained(&model, 3));
        QCOMPARE(test::requestsMade(u"login"), madeBefore);
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).size(), 0);
        for (int tick = 1; tick <= 2; ++tick) {
            clock->advance(5s);
            QTRY_VERIFY(!model.isChecking());
        }
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).size(), 2);
        clock->advance(5s);
        QVERIFY(model.isChecking());
        clock->advance(5s); // while the third check is still waiting
        QTRY_VERIFY(model.isConfirmed());
        clock->advance(15s);
        QVERIFY(test::drained(&model, 3));
        QCOMPARE(test::requestsMade(u"login"), madeBefore + 3);
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).size(), 3);
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/login")).last().json().value(QStringLiteral("password")),
            QJsonValue(QStringLiteral("typed secret")));
        QCOMPARE(pushed().size(), 1);
        QVERIFY(pushed().first().as<Destination::ChooseKeyType>());
        QVERIFY(m_banners.isEmpty());
    }

    void resendShowsItsOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("banner");
        QTest::newRow("sent") << 0 << " / Confirmation email sent";
        QTest::newRow("rate limited") << -36 << "Server Error / Rate Limit Reached. Try Again Later";
    }
    void resendShowsItsOutcome()
    {
        QFETCH(int, status);
        QFETCH(QString, banner);
        m_service->on("POST", QStringLiteral("/api/resend-conf-email"), FakeWebService::Response::envelope(status));
        auto clock = std::make_shared<test::ManualClock>();
        ConfirmEmailViewModel model(
            QStringLiteral("ada@example.com"), QStringLiteral("pw"), m_authentication, clock, *m_navigation);
        test::await(model.resendConfirmationEmail());
        QTRY_COMPARE(m_banners, QStringList { banner });
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/resend-conf-email")).first().json(),
            (QJsonObject { { QStringLiteral("email"), QStringLiteral("ada@example.com") } }));
    }
};

QTEST_GUILESS_MAIN(TestRegistration)
#include "TestRegistration.moc"
