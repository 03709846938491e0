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
            { PageEvent::splash, "pageView_SPLASHPAGE" },
            { PageEvent::homeTab, "pageView_HOMETABPAGE" },
            { PageEvent::passwordTab, "pageView_PASSWORDTABPAGE" },
            { PageEvent::lockTab, "pageView_LOCKTABPAGE" },
            { PageEvent::keysTab, "pageView_KEYSTABPAGE" },
            { PageEvent::login, "pageView_LOGINPAGE" },
            { PageEvent::settings, "pageView_SETTINGSPAGE" },
            { PageEvent::addAccount, "pageView_ADDACCOUNTPAGE" },
            { PageEvent::loginPassword, "pageView_LOGINPASSWORDPAGE" },
            { PageEvent::addKey, "pageView_ADDKEYPAGE" },
            { PageEvent::addLock, "pageView_ADDLOCKPAGE" },
            { PageEvent::downloadApp, "pageView_DOWNLOADAPPPAGE" },
            { PageEvent::enterRecoveryCode, "pageView_ENTERRECOVERYCODEPAGE" },
            { PageEvent::pairFobInstructions, "pageView_PAIRFOBINSTRUCTIONSPAGE" },
            { PageEvent::pairingLock, "pageView_PAIRINGLOCKPAGE" },
            { PageEvent::confirmEmail, "pageView_CONFIRMEMAILPAGE" },
            { PageEvent::registerUser, "pageView_REGISTERUSERPAGE" },
            { PageEvent::chooseKeyType, "pageView_CHOOSEKEYTYPEPAGE" },
            { PageEvent::fobSearching, "pageView_FOBSEARCHINGPAGE" },
            { PageEvent::pairingWithFob, "pageView_PAIRINGWITHFOBPAGE" },
            { PageEvent::confirmRecoveryCode, "pageView_CONFIRMRECOVERYCODEPAGE" },
        };
        for (const auto& [page, name] : pages) {
            QTest::newRow(name) << TrackerCall([page = page](AppTracking& t) { t.logPageView(page); })
                                << QString::fromUtf8(name);
        }

        const QList<std::tuple<AppEvents, const char*, const char*>> general {
            { AppEvents::pairing, "general_PAIRING", "general_pairing_error" },
            { AppEvents::startedPairing, "general_STARTEDPAIRING", "general_startedPairing_error" },
            { AppEvents::cancelledPairing, "general_CANCELLEDPAIRING", "general_cancelledPairing_error" },
            { AppEvents::completedPairing, "general_COMPLETEDPAIRING", "general_completedPairing_error" },
        };
        for (const auto& [event, success, failure] : general) {
            QTest::newRow(success) << TrackerCall([event = event](AppTracking& t) { t.logGeneralEvent(event); })
                                   << QString::fromUtf8(success);
            QTest::newRow(failure) << TrackerCall([event = event](AppTracking& t) { t.logFailedEvent(event); })
                                   << QString::fromUtf8(failure);
        }

        QTest::newRow("request_login_success")
            << TrackerCall([](AppTracking& t) { t.logSuccessfulRequest(RequestEvent::login); })
            << QStringLiteral("request_login_success");
        QTest::newRow("request_login_failed")
            << TrackerCall([](AppTracking& t) { t.logFailedRequest(RequestEvent::login); })
            << QStringLiteral("request_login_failed");
        QTest::newRow("request_tryLogin_success")
            << TrackerCall([](AppTracking& t) { t.logSuccessfulRequest(RequestEvent::tryLogin); })
            << QStringLiteral("request_tryLogin_success");
        QTest::newRow("request_tryLogin_failed")
            << TrackerCall([](AppTracking& t) { t.logFailedRequest(RequestEvent::tryLogin); })
            << QStringLiteral("request_tryLogin_failed");

        const QList<std::pair<ActionEvent, const char*>> actions {
            { ActionEvent::loginButtonTap, "action_LOGINBUTTONTAP" },
            { ActionEvent::onBoardingWithQuillMarGo, "action_ONBOARDINGWITHQUILLMARGO" },
            { ActionEvent::onBoardingWithFob, "action_ONBOARDINGWITHFOB" },
            { ActionEvent::onBoardingWithOutFobAndQuillMarGo, "action_ONBOARDINGWITHOUTFOBANDQUILLMARGO" },
            { ActionEvent::userLoggedOut, "action_USERLOGGEDOUT" },
            { ActionEvent::migrationNeeded, "action_MIGRATIONNEEDED" },
        };
        for (const auto& [action, name] : actions) {
            QTest::newRow(name) << TrackerCall([action = action](AppTracking& t) { t.logAction(action); })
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
        tracker.logFailedRequest(RequestEvent::tryLogin, parameters);
        tracker.logAction(ActionEvent::userLoggedOut, QVariantMap {});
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
        QCOMPARE(enumFromRawValue<AppEvents>(u"STARTEDPAIRING"), std::optional(AppEvents::startedPairing));
        QCOMPARE(enumFromRawValue<AppEvents>(u"startedPairing"), std::nullopt);
        QCOMPARE(enumFromRawValue<RequestEvent>(u"TRYLOGINREQUEST"), std::optional(RequestEvent::tryLogin));
        QCOMPARE(enumFromRawValue<PageEvent>(u"confirmRecoveryCode"), std::optional(PageEvent::confirmRecoveryCode));
        QCOMPARE(enumFromRawValue<ActionEvent>(u"MIGRATIONNEEDED"), std::optional(ActionEvent::migrationNeeded));
        QCOMPARE(enumFromRawValue<TrackingEventType>(u"pageView"), std::optional(TrackingEventType::pageView));
        QCOMPARE(enumFromRawValue<PageEvent>(u""), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAppTracker)
#include "TestAppTracker.moc"
