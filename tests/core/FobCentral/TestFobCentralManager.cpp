#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include "base/Error.h"
#include "base/LogStore.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/FobCentral/FobRepairHandler.h"
#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;
using namespace std::chrono_literals;
using platform::BluetoothRadio;
using platform::MemoryKeychain;
using quillmar::test::logLines;
using quillmar::test::SimulatedFob;

namespace {

const SerialNumber FobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const SerialNumber OtherSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:60"_qs);
// Another fob whose uid (the serial's last two bytes) is ours.
const SerialNumber SameUidSerial = *SerialNumber::fromString(u"0B:1B:2C:3D:4E:5F"_qs);
const EncryptionKey FobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
const EncryptionKey OtherKey(AESKey(QByteArray::fromHex("f0e0d0c0b0a090807060504030201000")));
const QDateTime Start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const UserId OwnerId = *UserId::fromString(u"00000000-0000-4000-8000-000000000001"_qs);

// The account client's low-battery call, recorded; a test may hold the answer back or make it fail.
class RecordingAuthClient : public QObject, public AuthenticationWebProtocol {
    Q_OBJECT

public:
    struct Request {
        QString email;
        SerialNumber keyId;
        int percent;
    };

    QCoro::Task<LoginResponse> performLogin(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<RegisterUserResponse> performRegisterUser(QString, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> sendLowBatteryEmail(QString email, LockId, SerialNumber keyId, int batteryPercent) override
    {
        requests.append({ email, keyId, batteryPercent });
        if (hold) {
            co_await qCoro(this, &RecordingAuthClient::released);
        }
        if (fail) {
            throw Error(u"Service unavailable"_qs);
        }
    }
    QCoro::Task<> resendConfirmationEmail(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<GetUserIdResponse> getUserId(QString) override { throw std::logic_error("unused"); }

    QList<Request> requests;
    bool hold = false;
    bool fail = false;

Q_SIGNALS:
    void released();
};

// Lets the radio's queued reports and the detached requests run.
void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

// The fob central on the simulated radio with a manual clock: when it scans, how an advertisement
// reaches the paired fob, presence timing, the low-battery request, and the repair of a drifted clock.
class TestFobCentralManager : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    NotificationCenter m_center;
    std::shared_ptr<MemoryKeychain> m_keychain;
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<RecordingAuthClient> m_client;
    std::unique_ptr<SimulatedFob> m_simulated;
    std::shared_ptr<platform::MemoryBluetoothPeripheral> m_peripheral;
    std::shared_ptr<User> m_owner;
    std::shared_ptr<Fob> m_fob;
    std::unique_ptr<FobCentralManager> m_central;

    KeyEnvironment keyEnvironment()
    {
        KeyEnvironment environment;
        environment.clock = &m_clock;
        environment.notificationCenter = &m_center;
        return environment;
    }

    std::shared_ptr<Fob> makeFob(const SerialNumber& serial, const EncryptionKey& key)
    {
        return std::make_shared<Fob>(
            u"Keys"_qs, OwnerId, serial, key, 0.0, FirmwareVersion(731), std::nullopt, nullptr, keyEnvironment());
    }

    void start(QList<std::shared_ptr<Key>> keys)
    {
        m_owner = User::make(u"owner@example.com"_qs, u"Owner"_qs, OwnerId, std::move(keys));
        m_owner->setAppCanSendEmails(true);
        m_store->setUsers({ m_owner });
        m_central = std::make_unique<FobCentralManager>(
            m_radio, m_store, m_client, std::make_shared<LocalLockId>(m_keychain), m_clock);
        settle();
    }

    // One advertisement of the simulated fob, then both clocks move on by `after`.
    void advertise(std::chrono::seconds after = 1s, int rssi = -60)
    {
        m_radio->advertise(m_peripheral, m_simulated->report(), rssi);
        settle();
        m_simulated->clock().advance(after);
        m_clock.advance(after);
        settle();
    }

    int keychainWrites() const { return m_keychain->callCount(MemoryKeychain::Call::Set); }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_clock.setNow(Start);
        m_keychain = std::make_shared<MemoryKeychain>();
        m_radio = std::make_shared<platform::MemoryBluetoothRadio>();
        UserEnvironment environment;
        environment.keys = keyEnvironment();
        m_store = std::make_shared<UserStore>(m_keychain, environment);
        m_client = std::make_shared<RecordingAuthClient>();
        m_simulated = std::make_unique<SimulatedFob>(FobSerial, FobKey, 731, KeyMode::unlocking, Start);
        m_peripheral = m_radio->peripheral(QUuid::createUuid());
        m_peripheral->setGattTable(m_simulated->gattTable());
        m_fob = makeFob(FobSerial, FobKey);
    }

    void cleanup()
    {
        m_central.reset();
        m_store.reset();
        settle();
    }

    void scansOnlyWhileSomeUserHoldsAKey_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("scanning");
        QTest::newRow("no key") << u""_qs << false;
        QTest::newRow("phone key only") << u"phone"_qs << true;
        QTest::newRow("fob") << u"fob"_qs << true;
    }
    void scansOnlyWhileSomeUserHoldsAKey()
    {
        QFETCH(QString, keys);
        QFETCH(bool, scanning);
        QList<std::shared_ptr<Key>> held;
        if (keys == u"fob") {
            held.append(m_fob);
        } else if (keys == u"phone") {
            held.append(std::make_shared<QuillmarGo>(u"Phone"_qs, OwnerId, std::nullopt, OtherSerial, OtherKey,
                PeripheralId(LowercaseUUID(QUuid::createUuid())), nullptr, keyEnvironment()));
        }
        start(held);
        QCOMPARE(m_central->isScanning(), scanning);
        QCOMPARE(logLines(u"Fob Central"), QStringList { u"FobCentralManager: Powered On"_qs });
    }

    void uidMatchBindsThePeripheralOnceAndKeepsTheFobPresentFor30Seconds()
    {
        start({ m_fob });
        int rangeUpdates = 0;
        const auto token = m_center.observe(
            KeyDeviceKeys::keyRangeUpdated, this, [&](const Notification&) { ++rangeUpdates; }, m_fob.get());
        const int writesBefore = keychainWrites();

        advertise();
        QCOMPARE(m_fob->peripheralId(), PeripheralId(m_peripheral->identifier()));
        QCOMPARE(keychainWrites(), writesBefore + 1);
        QVERIFY(m_fob->inRange());
        QCOMPARE(rangeUpdates, 1);
        advertise(29s);
        QCOMPARE(keychainWrites(), writesBefore + 1);
        QVERIFY(m_fob->inRange());

        m_clock.advance(1s);
        settle();
        QVERIFY(!m_fob->inRange());
        QCOMPARE(rangeUpdates, 2);
        QCOMPARE(logLines(u"Fob Central").filter(u"Out of Range (timeout)"_qs).size(), 1);
        QCOMPARE(logLines(u"Fob Central").filter(u"In Range: "_qs).size(), 1);
        QCOMPARE(m_clock.activeTimerCount(), 0);
    }

    // The fob leaves and a recording of its advertisements is played back, from another device, every
    // second for a minute: the fob still goes out 30 seconds after its last live advertisement, and the
    // replays measure no drift and start no repair. Only a repeat of the newest clock within 2 seconds
    // of its first hearing counts, as the fob itself sends those.
    void replaysDoNotKeepADepartedFobPresent_data()
    {
        QTest::addColumn<bool>("newest");
        // Both after the last live advertisement.
        QTest::addColumn<int>("firstReplayMs");
        QTest::addColumn<int>("outAfterMs");
        QTest::newRow("earlier advertisements") << false << 1000 << 30'000;
        QTest::newRow("the last advertisement, from 3 s on") << true << 3000 << 30'000;
        QTest::newRow("the last advertisement, from 2 s on") << true << 2000 << 32'000;
    }
    void replaysDoNotKeepADepartedFobPresent()
    {
        QFETCH(bool, newest);
        QFETCH(int, firstReplayMs);
        QFETCH(int, outAfterMs);
        start({ m_fob });
        QStringList changes;
        QObject watching;
        connect(m_fob.get(), &Key::inRangeChanged, &watching, [this, &changes] {
            changes.append(u"%1 ms %2"_qs.arg(Start.msecsTo(m_clock.now())).arg(m_fob->inRange() ? u"in" : u"out"));
        });

        QList<platform::BluetoothAdvertisement> recorded;
        for (int second = 0; second < 5; ++second) {
            recorded.append(m_simulated->report());
            advertise(second < 4 ? 1s : 0s);
        }
        const qint64 lastLive = Start.msecsTo(m_clock.now());
        const auto replayer = m_radio->peripheral(QUuid::createUuid());
        m_clock.advance(std::chrono::milliseconds(firstReplayMs));
        for (int replay = 0; Start.msecsTo(m_clock.now()) <= lastLive + 60'000; ++replay) {
            const auto& played = newest ? recorded.last() : recorded[replay % (recorded.size() - 1)];
            m_radio->advertise(replayer, played, -60);
            settle();
            m_clock.advance(1s);
        }
        QCOMPARE(changes, QStringList({ u"0 ms in"_qs, u"%1 ms out"_qs.arg(lastLive + outAfterMs) }));
        QCOMPARE(m_fob->peripheralId(), PeripheralId(m_peripheral->identifier()));
        QCOMPARE(m_fob->state(), Fob::State::normal);
        QCOMPARE(m_fob->clockDriftStats().latestValue(), 0.0);
        QCOMPARE(m_radio->connectionAttempts(), 0);

        // The fob itself comes back.
        m_simulated->clock().setNow(m_clock.now());
        advertise();
        QVERIFY(m_fob->inRange());
    }

    // A uid is two bytes anyone can send: without the fob's key and serial nothing is bound or updated.
    void anAdvertisementThatOnlySharesTheUidBindsNothing_data()
    {
        QTest::addColumn<bool>("otherKey");
        QTest::newRow("other key") << true;
        QTest::newRow("other serial") << false;
    }
    void anAdvertisementThatOnlySharesTheUidBindsNothing()
    {
        QFETCH(bool, otherKey);
        m_simulated = std::make_unique<SimulatedFob>(
            otherKey ? FobSerial : SameUidSerial, otherKey ? OtherKey : FobKey, 731, KeyMode::unlocking, Start);
        QCOMPARE(m_simulated->manufacturerData().uid, m_fob->uid());
        start({ m_fob });
        const int writesBefore = keychainWrites();
        advertise();
        QVERIFY(!m_fob->peripheralId());
        QCOMPARE(keychainWrites(), writesBefore);
        QVERIFY(!m_fob->inRange());
    }

    void lowBatteryAsksOnceInTwoDays_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<int>("requests");
        QTest::newRow("24 %") << 24 << false << 1;
        QTest::newRow("24 %, request fails") << 24 << true << 1;
        QTest::newRow("25 %") << 25 << false << 0;
    }
    void lowBatteryAsksOnceInTwoDays()
    {
        QFETCH(int, level);
        QFETCH(bool, fail);
        QFETCH(int, requests);
        m_client->fail = fail;
        m_simulated->setBatteryStatus(BatteryStatus { quint8(level), false });
        start({ m_fob });
        advertise();
        advertise();
        QCOMPARE(m_client->requests.size(), requests);
        if (requests == 0) {
            return;
        }
        QCOMPARE(m_client->requests[0].email, u"owner@example.com"_qs);
        QCOMPARE(m_client->requests[0].keyId, FobSerial);
        QCOMPARE(m_client->requests[0].percent, 24);
        QCOMPARE(logLines(u"Fob Central").filter(u"Failed to send low battery email: "_qs).size(), fail ? 1 : 0);

        // Keep the fob in step with our clock while two days pass.
        m_simulated->clock().advance(172'790s);
        m_clock.advance(172'790s);
        advertise();
        QCOMPARE(m_client->requests.size(), 1);
        m_simulated->clock().advance(10s);
        m_clock.advance(10s);
        advertise();
        QCOMPARE(m_client->requests.size(), 2);
    }

    void oneLowBatteryRequestWhileItIsInFlight()
    {
        m_client->hold = true;
        m_simulated->setBatteryStatus(BatteryStatus { 10, false });
        start({ m_fob });
        advertise();
        advertise();
        advertise();
        QCOMPARE(m_client->requests.size(), 1);
        Q_EMIT m_client->released();
        settle();
        QVERIFY(m_fob->lastEmailSent());
        advertise();
        QCOMPARE(m_client->requests.size(), 1);
    }

    void poweringOffTakesEveryFobOutAndCancelsItsTimer()
    {
        start({ m_fob });
        advertise();
        QVERIFY(m_fob->inRange());
        m_radio->simulateState(BluetoothRadio::State::poweredOff);
        settle();
        QVERIFY(!m_fob->inRange());
        QCOMPARE(m_clock.activeTimerCount(), 0);
        QVERIFY(logLines(u"Fob Central").contains(u"FobCentralManager: Powered Off"_qs));
        m_radio->simulateState(BluetoothRadio::State::poweredOn);
        settle();
        QVERIFY(m_central->isScanning());
    }

    // The radio going is no departure of the fob; a fob heard when it went gets its 30 seconds again
    // once it is back, so one that left meanwhile departs then, and one still here never does.
    void aRadioOutageIsNoDepartureAndTheFobIsTimedAgainAfterIt_data()
    {
        QTest::addColumn<BluetoothRadio::State>("outage");
        QTest::addColumn<bool>("fobStays");
        QTest::newRow("adapter off, fob stays") << BluetoothRadio::State::poweredOff << true;
        QTest::newRow("adapter off, fob left meanwhile") << BluetoothRadio::State::poweredOff << false;
        QTest::newRow("BlueZ restarting, fob stays") << BluetoothRadio::State::resetting << true;
        QTest::newRow("BlueZ restarting, fob left meanwhile") << BluetoothRadio::State::resetting << false;
    }
    void aRadioOutageIsNoDepartureAndTheFobIsTimedAgainAfterIt()
    {
        QFETCH(BluetoothRadio::State, outage);
        QFETCH(bool, fobStays);
        start({ m_fob });
        QSignalSpy departures(m_fob.get(), &Key::departed);
        advertise();
        QVERIFY(m_fob->inRange());

        m_radio->simulateState(outage);
        settle();
        QVERIFY(!m_fob->inRange());
        m_clock.advance(60s);
        m_simulated->clock().advance(60s);
        settle();
        m_radio->simulateState(BluetoothRadio::State::poweredOn);
        settle();
        QCOMPARE(departures.size(), 0);

        if (fobStays) {
            for (int second = 0; second < 40; ++second) {
                advertise();
            }
            QVERIFY(m_fob->inRange());
            QCOMPARE(departures.size(), 0);
        } else {
            m_clock.advance(29s);
            settle();
            QCOMPARE(departures.size(), 0);
            m_clock.advance(1s);
            settle();
            QCOMPARE(departures.size(), 1);
        }
        QCOMPARE(m_clock.activeTimerCount(), fobStays ? 1 : 0);
    }

    void removingAFobCancelsItsTimerAndStopsOnlyWithoutKeys()
    {
        auto second = makeFob(OtherSerial, OtherKey);
        start({ m_fob, second });
        advertise();
        QCOMPARE(m_clock.activeTimerCount(), 1);

        m_owner->setKeys({ second });
        m_central->didRemoveFob(m_fob);
        QCOMPARE(m_clock.activeTimerCount(), 0);
        QVERIFY(m_central->isScanning());

        m_owner->setKeys({});
        m_central->didRemoveFob(second);
        QVERIFY(!m_central->isScanning());
    }

    // Drifted fob: the whole date and time update, as the log tells it.
    void repairMeasuresTheClockAnew()
    {
        m_fob->setState(Fob::State::needsRepair);
        start({ m_fob });
        m_simulated->clock().setNow(Start.addSecs(-40));
        advertise(0s);
        QCOMPARE(m_radio->connectionAttempts(), 1);
        QVERIFY(!m_fob->inRange());
        QCOMPARE(m_fob->state(), Fob::State::normal);
        QVERIFY(qAbs(m_fob->dateOffset() - 40.0) < 1.0);
        QCOMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::disconnected);

        const QStringList lines = logLines(u"Fob Central");
        const QStringList expected { u"Fob timestamp difference is out of tolerance, repairing fob: "_qs,
            u"Did connect peripheral "_qs, u"Discover characteristics <private> for "_qs,
            u"DTU completed! adjusted offset 4"_qs, u"Peripheral Disconnected "_qs };
        int at = 0;
        for (const QString& line : lines) {
            if (at < expected.size() && line.startsWith(expected[at])) {
                ++at;
            }
        }
        QVERIFY2(at == expected.size(), qPrintable(lines.join(u'\n')));

        advertise();
        QVERIFY(m_fob->inRange());
    }

    // Log lines name a peripheral by its name, link state, handle and identifier, so two handles of
    // one device read apart; a peripheral without a name is its whole identifier.
    void peripheralsAreDescribedByNameStateHandleAndIdentifier()
    {
        const QUuid identifier(u"1a2b3c4d-0000-4000-8000-00000000abcd"_qs);
        const platform::MemoryBluetoothPeripheral first(identifier, u"Fob 7"_qs);
        const platform::MemoryBluetoothPeripheral second(identifier, u"Fob 7"_qs);
        static const QRegularExpression shape(u"^Fob 7\\(Disconnected\\): 0x[1-9a-f][0-9a-f]*, 1A2B3C4D$"_qs);
        QVERIFY2(shape.match(peripheralDescription(first)).hasMatch(), qPrintable(peripheralDescription(first)));
        QVERIFY(peripheralDescription(first) != peripheralDescription(second));

        const platform::MemoryBluetoothPeripheral unnamed(identifier);
        QCOMPARE(peripheralDescription(unnamed), u"1A2B3C4D-0000-4000-8000-00000000ABCD"_qs);
    }

    void twoQuickAdvertisementsConnectOnce()
    {
        m_fob->setState(Fob::State::needsRepair);
        start({ m_fob });
        m_radio->advertise(m_peripheral, m_simulated->report(), -60);
        m_radio->advertise(m_peripheral, m_simulated->report(), -60);
        settle();
        QCOMPARE(m_radio->connectionAttempts(), 1);
        QCOMPARE(logLines(u"Fob Central").filter(u"repairing fob"_qs).size(), 1);
    }

    void aFailedRepairLetsGoAndWaitsAMinute_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("connection fails") << u"connect"_qs << QStringList { u"Failed to connect "_qs };
        QTest::newRow("service discovery fails")
            << u"services"_qs << QStringList { u"Failed to discover fob service: "_qs };
        QTest::newRow("no fob service") << u"service"_qs << QStringList { u"Can't find fob service. <private>"_qs };
        QTest::newRow("characteristic discovery fails")
            << u"characteristics"_qs << QStringList { u"Failed to discover characteristics for fob service: "_qs };
        QTest::newRow("no quillmar characteristic")
            << u"characteristic"_qs << QStringList { u"Can't find quillmar characteristic"_qs };
        QTest::newRow("challenge refused") << u"write"_qs << QStringList { u"Failed to write to "_qs };
        QTest::newRow("answer unreadable") << u"read"_qs << QStringList { u"Failed to write to "_qs };
        QTest::newRow("random bytes differ")
            << u"answer"_qs
            << QStringList { u"Encryption Data does not match!"_qs, u"Failed to decrypt remote data"_qs };
        QTest::newRow("the fob drops the link") << u"drop"_qs << QStringList { u"Peripheral Disconnected "_qs };
        QTest::newRow("no answer in 30 s") << u"silent"_qs << QStringList { u"Fob repair timed out: "_qs };
    }
    // Any failure, or a repair still unfinished after 30 s, cancels the link and leaves the fob to be
    // repaired, but not before a minute has passed.
    void aFailedRepairLetsGoAndWaitsAMinute()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, logged);
        using platform::BluetoothError;
        using Discovery = platform::MemoryBluetoothPeripheral::Discovery;
        const BluetoothError gattError(BluetoothError::Kind::failed, u"Unlikely error"_qs, 14);
        const QUuid fobService = GattServices::fobService().rawValue();
        const QUuid quillmar = GattCharacteristics::quillmar().rawValue();
        platform::MemoryBluetoothPeripheral::GattTable table = m_simulated->gattTable();
        if (fault == u"connect") {
            m_peripheral->setConnectionError(BluetoothError(BluetoothError::Kind::failed, u"Page timeout"_qs));
        } else if (fault == u"services") {
            m_peripheral->setDiscoveryError(Discovery::services, gattError);
        } else if (fault == u"service") {
            m_peripheral->setGattTable({});
        } else if (fault == u"characteristics") {
            m_peripheral->setDiscoveryError(Discovery::characteristics, gattError);
        } else if (fault == u"characteristic") {
            // The fob service holds only some other characteristic.
            table[fobService] = { { QUuid::createUuid(), table[fobService].value(quillmar) } };
            m_peripheral->setGattTable(table);
        } else if (fault == u"write") {
            table[fobService][quillmar].write = [gattError](const QByteArray&) { throw gattError; };
            m_peripheral->setGattTable(table);
        } else if (fault == u"read") {
            m_simulated->setAnswer([gattError](const QByteArray&) -> QByteArray { throw gattError; });
        } else if (fault == u"answer") {
            const SimulatedFob* fob = m_simulated.get();
            // A real answer to some other challenge.
            m_simulated->setAnswer([fob](const QByteArray&) {
                const std::optional<DTU> other = DTU::challenge(fob->encryptionKey());
                return *fob->answerChallenge(other->encryptedData());
            });
        } else if (fault == u"drop") {
            // The fob resets as it takes the challenge.
            table[fobService][quillmar].write = [this](const QByteArray&) {
                m_radio->simulateDisconnect(m_peripheral, BluetoothError(BluetoothError::Kind::failed, u"Reset"_qs));
            };
            m_peripheral->setGattTable(table);
        } else {
            m_peripheral->setOutOfReach(true);
        }
        m_fob->setState(Fob::State::needsRepair);
        start({ m_fob });
        advertise(0s);
        QCOMPARE(m_radio->connectionAttempts(), 1);
        if (fault == u"silent") {
            m_clock.advance(29s);
            settle();
            QVERIFY(logLines(u"Fob Central").filter(u"timed out"_qs).isEmpty());
            QCOMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::connecting);
            m_clock.advance(1s);
            settle();
        }
        QCOMPARE(m_fob->state(), Fob::State::needsRepair);
        QCOMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::disconnected);
        const QString all = logLines(u"Fob Central").join(u'\n');
        for (const QString& line : logged) {
            QVERIFY2(all.contains(line) || logLines(u"Pairing Central").join(u'\n').contains(line), qPrintable(all));
        }

        m_clock.advance(59s);
        advertise(0s);
        QCOMPARE(m_radio->connectionAttempts(), 1);
        m_clock.advance(1s);
        advertise(0s);
        QCOMPARE(m_radio->connectionAttempts(), 2);
    }
};

QTEST_GUILESS_MAIN(TestFobCentralManager)
#include "TestFobCentralManager.moc"
