#include <QTest>

#include "core/Analytics/AppTracker.h"
#include "platform/UsageAnalytics/memory/MemoryUsageAnalytics.h"

using namespace quillmar;

using TrackerCall = std::function<void(AppTracking&)>;
Q_DECLARE_METATYPE(TrackerCall)

class TestAppTracker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsEventNames_data()
    {
        QTest::addColumn<TrackerCall>("call");
        QTest::addColumn<QString>("expected");

        const QList<std::pair<PageEvent, const char*>> pages {
            { PageEvent::Splash, "pageView_SPLASHPAGE" },
            { PageEvent::HomeTab, "pageView_HOMETABPAGE" },
            { PageEvent::PasswordTab, "pageView_PASSWORDTABPAGE" },
            { PageEvent::LockTab, "pageView_LOCKTABPAGE" },
            { PageEvent::KeysTab, "pageView_KEYSTABPAGE" },
            { PageEvent::Login, "pageView_LOGINPAGE" },
            { PageEvent::Settings, "pageView_SETTINGSPAGE" },
            { PageEvent::AddAccount, "pageView_ADDACCOUNTPAGE" },
            { PageEvent::LoginPassword, "pageView_LOGINPASSWORDPAGE" },
            { PageEvent::AddKey, "pageView_ADDKEYPAGE" },
            { PageEvent::AddLock, "pageView_ADDLOCKPAGE" },
            { PageEvent::DownloadApp, "pageView_DOWNLOADAPPPAGE" },
            { PageEvent::EnterRecoveryCode, "pageView_ENTERRECOVERYCODEPAGE" },
            { PageEvent::PairFobInstructions, "pageView_PAIRFOBINSTRUCTIONSPAGE" },
            { PageEvent::PairingLock, "pageView_PAIRINGLOCKPAGE" },
            { PageEvent::ConfirmEmail, "pageView_CONFIRMEMAILPAGE" },
            { PageEvent::RegisterUser, "pageView_REGISTERUSERPAGE" },
            { PageEvent::ChooseKeyType, "pageView_CHOOSEKEYTYPEPAGE" },
            { PageEvent::FobSearching, "pageView_FOBSEARCHINGPAGE" },
            { PageEvent::PairingWithFob, "pageView_PAIRINGWITHFOBPAGE" },
            { PageEvent::ConfirmRecoveryCode, "pageView_CONFIRMRECOVERYCODEPAGE" },
        };
        for (const auto& [page, name] : pages) {
            QTest::newRow(name) << TrackerCall([page](AppTracking& t) { t.logPageView(page); })
                                << QString::fromUtf8(name);
        }

        const QList<std::tuple<AppEvents, const char*, const char*>> general {
            { AppEvents::Pairing, "general_PAIRING", "general_pairing_error" },
            { AppEvents::StartedPairing, "general_STARTEDPAIRING", "general_startedPairing_error" },
            { AppEvents::CancelledPairing, "general_CANCELLEDPAIRING", "general_cancelledPairing_error" },
            { AppEvents::CompletedPairing, "general_COMPLETEDPAIRING", "general_completedPairing_error" },
        };
        for (const auto& [event, success, failure] : general) {
            QTest::newRow(success) << TrackerCall([event](AppTracking& t) { t.logGeneralEvent(event); })
                                   << QString::fromUtf8(success);
            QTest::newRow(failure) << TrackerCall([event](AppTracking& t) { t.logFailedEvent(event); })
                                   << QString::fromUtf8(failure);
        }

        QTest::newRow("request_login_success")
            << TrackerCall([](AppTracking& t) { t.logSuccessfulRequest(RequestEvent::Login); })
            << QStringLiteral("request_login_success");
        QTest::newRow("request_login_failed")
            << TrackerCall([](AppTracking& t) { t.logFailedRequest(RequestEvent::Login); })
            << QStringLiteral("request_login_failed");
        QTest::newRow("request_tryLogin_success")
            << TrackerCall([](AppTracking& t) { t.logSuccessfulRequest(RequestEvent::TryLogin); })
            << QStringLiteral("request_tryLogin_success");
        QTest::newRow("request_tryLogin_failed")
            << TrackerCall([](AppTracking& t) { t.logFailedRequest(RequestEvent::TryLogin); })
            << QStringLiteral("request_tryLogin_failed");

        const QList<std::pair<ActionEvent, const char*>> actions {
            { ActionEvent::LoginButtonTap, "action_LOGINBUTTONTAP" },
            { ActionEvent::OnBoardingWithQuillMarGo, "action_ONBOARDINGWITHQUILLMARGO" },
            { ActionEvent::OnBoardingWithFob, "action_ONBOARDINGWITHFOB" },
            { ActionEvent::OnBoardingWithOutFobAndQuillMarGo, "action_ONBOARDINGWITHOUTFOBANDQUILLMARGO" },
            { ActionEvent::UserLoggedOut, "action_USERLOGGEDOUT" },
            { ActionEvent::MigrationNeeded, "action_MIGRATIONNEEDED" },
        };
        for (const auto& [action, name] : actions) {
            QTest::newRow(name) << TrackerCall([action](AppTracking& t) { t.logAction(action); })
                                << QString::fromUtf8(name);
        }
    }
    void sendsEventNames()
    {
        QFETCH(TrackerCall, call);
        QFETCH(QString, expected);
        auto analytics = std::make_shared<platform::MemoryUsageAnalytics>();
        AppTracker tracker(analytics);
        call(tracker);
        QCOMPARE(analytics->eventNames(), QStringList { expected });
        QVERIFY(!analytics->events().first().parameters.has_value());
    }

    void passesParametersThroughUnchanged()
    {
        auto analytics = std::make_shared<platform::MemoryUsageAnalytics>();
        AppTracker tracker(analytics);
        const QVariantMap parameters { { QStringLiteral("reason"), QStringLiteral("timeout") },
            { QStringLiteral("n"), 3 } };
        tracker.logFailedRequest(RequestEvent::TryLogin, parameters);
        tracker.logAction(ActionEvent::UserLoggedOut, QVariantMap {});
        tracker.setUserProperty(QStringLiteral("keyType"), QStringLiteral("fob"));

        const auto events = analytics->events();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].parameters, std::optional<QVariantMap>(parameters));
        // An empty dictionary is still a dictionary, unlike absent parameters.
        QCOMPARE(events[1].parameters, std::optional<QVariantMap>(QVariantMap {}));
        QCOMPARE(analytics->userProperties().size(), 1);
        QCOMPARE(analytics->userProperties()[0].name, QStringLiteral("keyType"));
        QCOMPARE(analytics->userProperties()[0].value, QStringLiteral("fob"));
    }

    void buildsEventsFromRawValues()
    {
        QCOMPARE(fromRawValue<AppEvents>(u"STARTEDPAIRING"), std::optional(AppEvents::StartedPairing));
        QCOMPARE(fromRawValue<AppEvents>(u"startedPairing"), std::nullopt);
        QCOMPARE(fromRawValue<RequestEvent>(u"TRYLOGINREQUEST"), std::optional(RequestEvent::TryLogin));
        QCOMPARE(fromRawValue<PageEvent>(u"confirmRecoveryCode"), std::optional(PageEvent::ConfirmRecoveryCode));
        QCOMPARE(fromRawValue<ActionEvent>(u"MIGRATIONNEEDED"), std::optional(ActionEvent::MigrationNeeded));
        QCOMPARE(fromRawValue<TrackingEventType>(u"pageView"), std::optional(TrackingEventType::PageView));
        QCOMPARE(fromRawValue<PageEvent>(u""), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAppTracker)
#include "TestAppTracker.moc"
