#include <memory>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "app/KeysScreens/KeyWebClient.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/PushChallengeRecords.h"
#include "core/Account/TwoFactorClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultStateManager.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SessionDependencies.h"
#include "tests/support/SimulatedFob.h"
#include "tests/support/demo/DemoService.h"
#include "tests/support/demo/FakeAccountService.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::DemoSeed;
using quillmar::test::DemoService;

// The demo account signed in on this computer as `--signed-in` leaves it, with its own session
// manager and the vault polling against the demo's service: what the account allows (mail about its
// fob) and its PIN reach the application as the service keeps them, and the radio's paired phone
// answers web approvals through the service's push gateway.
class TestDemoAccountSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoService> m_demo;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultSessionManager> m_manager;
    std::unique_ptr<test::ManualClock> m_pollClock;
    std::shared_ptr<VaultStateManager> m_polling;

    void pollOnce()
    {
        VaultStateManager::Dependencies dependencies;
        dependencies.web = std::make_shared<VaultWebClient>(m_demo->web().makeClient());
        dependencies.userStore = m_store;
        dependencies.clock = m_pollClock.get();
        m_polling = VaultStateManager::start(dependencies);
        // The next poll's timer runs once the first poll ended.
        QTRY_COMPARE(m_pollClock->activeTimerCount(), 1);
    }

    // What the demo radio tells the service of a phone it paired, and again when its answer changes.
    void tellPhoneKey(const SerialNumber& serial, const EncryptionKey& key, const QString& answer)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_demo->web().baseUrl() + u"/demo/phone-key"_qs));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_qs);
        const QJsonObject body { { u"serial"_qs, serial.text() },
            { u"key"_qs, QString::fromLatin1(key.rawValue().toHex()) }, { u"answer"_qs, answer } };
        QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10'000));
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(u"status"_qs).toInt(-1), 0);
        reply->deleteLater();
    }

private Q_SLOTS:
    void init()
    {
        m_demo = std::make_unique<DemoService>(DemoSeed::make(2));
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_demo->storeSignedInUser(m_keychain);
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_user = m_store->activeUser();
        QVERIFY(m_user);
        m_pollClock = std::make_unique<test::ManualClock>();

        const auto client = m_demo->web().makeClient();
        m_manager = std::make_shared<VaultSessionManager>(m_user,
            test::sessionDependencies(
                client, std::make_shared<VaultObjectCache>(m_keychain), m_keychain, m_localLockId, m_store));
        m_user->setSessionManager(m_manager);
        await(m_manager->requestSession());
    }

    void cleanup()
    {
        m_polling.reset();
        if (m_manager) {
            m_manager->endVault();
        }
        m_manager.reset();
        m_user.reset();
        m_store.reset();
        m_demo.reset();
    }

    // The demo fob at 24 %, seen by the fob central after a poll told the application what the account
    // allows: the service records the request the demo prints.
    void theDemoFobAtALowBatteryAsksForMail()
    {
        pollOnce();
        QVERIFY(m_user->appCanSendEmails());

        const DemoSeed& seed = m_demo->seed();
        const SerialNumber serial = *SerialNumber::fromString(seed.fobSerial);
        test::SimulatedFob fob(
            serial, EncryptionKey(AESKey(seed.fobKey)), 731, KeyMode::unlocking, QDateTime::currentDateTime());
        fob.setBatteryStatus(BatteryStatus { 24, false });
        const auto radio = std::make_shared<platform::MemoryBluetoothRadio>();
        const auto peripheral = radio->peripheral(QUuid::createUuid());
        peripheral->setGattTable(fob.gattTable());
        FobCentralManager central(radio, m_store, std::make_shared<AuthenticationClient>(m_demo->web().makeClient()),
            m_localLockId, Clock::system());
        QTRY_VERIFY(central.isScanning());
        radio->advertise(peripheral, fob.report(), -60);

        const auto& recorded = m_demo->accounts().lowBatteryEmails();
        QTRY_COMPARE(recorded.size(), 1);
        QCOMPARE(recorded.constFirst().email, seed.vaulted.email);
        QCOMPARE(recorded.constFirst().keyId, serial.text());
        QCOMPARE(recorded.constFirst().lockId, m_localLockId->value()->uuidString());
        QCOMPARE(recorded.constFirst().batteryPercent, 24);
    }

    // The fob's "Low Battery Email" switch as the application sends it: the demo takes it, and the
    // next poll reads the account's new value back.
    void theLowBatteryEmailSwitchIsKept()
    {
        pollOnce();
        QVERIFY(m_user->appCanSendEmails());
        KeyWebClient keys(m_demo->web().makeClient());
        await(keys.setEmailPreferences(m_user->email(), *m_localLockId->value(), false));
        pollOnce();
        QTRY_VERIFY(!m_user->appCanSendEmails());
    }

    void aPairedPhoneAnswersWebApprovals_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("approved");
        QTest::newRow("approve") << u"approve"_qs << true << true;
        QTest::newRow("deny") << u"deny"_qs << true << false;
        QTest::newRow("off") << u"off"_qs << false << false;
    }
    // A web approval for the phone's key, posted and polled through the application's client: the
    // phone answers with the challenge it opened, or leaves it pending while its answers are off.
    void aPairedPhoneAnswersWebApprovals()
    {
        QFETCH(QString, answer);
        QFETCH(bool, completed);
        QFETCH(bool, approved);
        const SerialNumber serial = *SerialNumber::fromString(u"DE:40:00:00:A7:C3"_qs);
        const EncryptionKey key(AESKey(QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0")));
        tellPhoneKey(serial, key, answer);

        TwoFactorClient client(m_demo->web().makeClient());
        client.setPushGatewayBaseURL(m_demo->web().baseUrl() + u"/gateway"_qs);
        const QString challenge = u"00112233445566778899AABBCCDDEEFF"_qs;
        const std::optional<KeyChallenge> sealed = KeyChallenge::make(serial, key, challenge);
        QVERIFY(sealed);
        await(client.otpChallengeRequest(
            OTPChallengeRequest { u"REQ-1"_qs, { *sealed }, u"https://shop.example.com"_qs }));
        const OTPChallengeResponse state = await(client.otpChallengeResponse({ { u"REQ-1"_qs } }));
        QCOMPARE(state.pendingChallenges.size(), 1);
        const ChallengeResponse& held = state.pendingChallenges.constFirst();
        QCOMPARE(held.completed, completed);
        QCOMPARE(held.userResponse.has_value(), completed);
        if (completed) {
            QCOMPARE(held.userResponse->approvalStatus, approved);
            QCOMPARE(held.userResponse->keySerial, serial.text());
            QCOMPARE(held.userResponse->challengeResponse, challenge);
        }
    }

    // A PIN set through the application is the one checked, and the status read afterwards says set.
    void aPinSetInTheApplicationIsTheOneChecked()
    {
        await(m_manager->setTwoFactorPIN(m_demo->seed().vaulted.password, u"8642"_qs));
        QVERIFY(await(m_manager->getTwoFactorStatus()));
        await(m_manager->confirmPin(u"8642"_qs));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_manager->confirmPin(m_demo->seed().pin)));
    }
};

QTEST_GUILESS_MAIN(TestDemoAccountSettings)
#include "TestDemoAccountSettings.moc"
