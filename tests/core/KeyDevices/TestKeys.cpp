#include <cmath>
#include <functional>

#include <QJsonDocument>
#include <QTest>

#include "base/LogStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/Foundation/SingleCaseObject.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using platform::BluetoothPeripheral;
using platform::MemoryBluetoothPeripheral;
using quillmar::test::logLines;

namespace {

const SerialNumber KeySerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const UserId Owner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const PeripheralId SamplePeripheral = *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678");
const EncryptionKey DeviceKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));

// Presence is the radio's business; these let a test put a key in or out of range directly.
class PlacedFob : public Fob {
public:
    using Fob::Fob;
    using Key::setInRange;
    using Key::setRssi;
};

class PlacedPhone : public QuillmarGo {
public:
    using Key::setInRange;
    using QuillmarGo::QuillmarGo;
};

// Counts the key notifications a key posts.
struct PostedNotifications {
    int range = 0;
    int detail = 0;
};

} // namespace

class TestKeys : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    NotificationCenter m_center;

    KeyEnvironment environment(double keyRangeOffset = -12)
    {
        KeyEnvironment result;
        result.clock = &m_clock;
        result.notificationCenter = &m_center;
        result.keyRangeOffset = [keyRangeOffset] { return keyRangeOffset; };
        return result;
    }

    std::shared_ptr<PlacedFob> makeFob(quint16 firmware = 731)
    {
        return std::make_shared<PlacedFob>(u"Keys"_qs, Owner, KeySerial, DeviceKey, 0.0, FirmwareVersion(firmware),
            SamplePeripheral, nullptr, environment());
    }

    std::shared_ptr<PlacedPhone> makePhone(double keyRangeOffset = -12)
    {
        return std::make_shared<PlacedPhone>(u"Phone"_qs, Owner, DevicePlatformType::iPhone, KeySerial, DeviceKey,
            SamplePeripheral, nullptr, environment(keyRangeOffset));
    }

    PostedNotifications countPosts(Key& key, const std::function<void()>& action)
    {
        PostedNotifications posted;
        ObservationToken range = m_center.observe(
            KeyDeviceKeys::keyRangeUpdated, this, [&posted](const Notification&) { ++posted.range; }, &key);
        ObservationToken detail = m_center.observe(
            KeyDeviceKeys::keyDetailUpdated, this, [&posted](const Notification&) { ++posted.detail; }, &key);
        action();
        QCoreApplication::processEvents();
        return posted;
    }

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void notificationRules_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("detail");
        QTest::newRow("name set to itself") << "name same" << 0 << 1;
        QTest::newRow("name changed") << "name new" << 0 << 1;
        QTest::newRow("isFrozen set to itself") << "frozen same" << 1 << 0;
        QTest::newRow("updateKey unchanged") << "status unchanged" << 0 << 0;
        QTest::newRow("updateKey active false") << "status inactive" << 1 << 0;
        QTest::newRow("updateKey renamed") << "status renamed" << 0 << 1;
        QTest::newRow("outOfRange when out") << "out of range while out" << 0 << 0;
        QTest::newRow("in range, then outOfRange") << "out of range while in" << 2 << 0;
        QTest::newRow("inRange set to itself") << "in range twice" << 1 << 0;
        QTest::newRow("notify status and detail") << "notify" << 1 << 1;
        QTest::newRow("completeRepair while normal") << "repair" << 1 << 0;
        QTest::newRow("fob state changed") << "fob state" << 0 << 0;
        QTest::newRow("phone state set to itself") << "phone state same" << 0 << 0;
        QTest::newRow("phone state changed") << "phone state new" << 1 << 0;
        QTest::newRow("phone isEnabled set to itself") << "phone enabled same" << 0 << 0;
        QTest::newRow("phone isEnabled changed") << "phone enabled new" << 1 << 0;
    }
    void notificationRules()
    {
        QFETCH(QString, action);
        const std::shared_ptr<PlacedFob> fob = makeFob();
        const std::shared_ptr<PlacedPhone> phone = makePhone();
        const KeyStatusUpdate same { u"Keys"_qs, true, Fob::DefaultTxPower, QString() };
        const QHash<QString, std::function<void()>> fobActions {
            { u"name same"_qs, [&] { fob->setName(u"Keys"_qs); } },
            { u"name new"_qs, [&] { fob->setName(u"Other"_qs); } },
            { u"frozen same"_qs, [&] { fob->setIsFrozen(false); } },
            { u"status unchanged"_qs, [&] { fob->updateKey(same); } },
            { u"status inactive"_qs,
                [&] {
                    fob->updateKey(KeyStatusUpdate { u"Keys"_qs, false, 15, QString() });
                    QVERIFY(fob->isFrozen());
                } },
            { u"status renamed"_qs,
                [&] {
                    fob->updateKey(KeyStatusUpdate { u"Desk"_qs, true, 15, QString() });
                } },
            { u"out of range while out"_qs, [&] { fob->outOfRange(); } },
            { u"out of range while in"_qs,
                [&] {
                    fob->setInRange(true);
                    fob->outOfRange();
                } },
            { u"in range twice"_qs,
                [&] {
                    fob->setInRange(true);
                    fob->setInRange(true);
                } },
            { u"notify"_qs,
                [&] {
                    fob->notifyKeyStatusUpdated();
                    fob->notifyKeyDetailUpdated();
                } },
            { u"repair"_qs, [&] { fob->completeRepair(0); } },
            { u"fob state"_qs, [&] { fob->setState(Fob::State::needsRepair); } },
        };
        const QHash<QString, std::function<void()>> phoneActions {
            { u"phone state same"_qs, [&] { phone->setState(QuillmarGo::State::disconnected); } },
            { u"phone state new"_qs, [&] { phone->setState(QuillmarGo::State::connected); } },
            { u"phone enabled same"_qs, [&] { phone->setIsEnabled(true); } },
            { u"phone enabled new"_qs, [&] { phone->setIsEnabled(false); } },
        };
        const PostedNotifications posted = fobActions.contains(action) ? countPosts(*fob, fobActions.value(action))
                                                                       : countPosts(*phone, phoneActions.value(action));
        QTEST(posted.range, "range");
        QTEST(posted.detail, "detail");
    }

    void storedFobRoundTrips()
    {
        const std::shared_ptr<PlacedFob> fob = makeFob();
        fob->setPeripheralName(u"Fob 1"_qs);
        fob->setState(Fob::State::needsRepair);
        fob->setLastEmailSent(QDateTime::fromSecsSinceEpoch(978'307'200 + 100, Qt::UTC));
        const QJsonObject stored = fob->toJson();
        QCOMPARE(stored.value(u"type"_qs).toString(), u"fob"_qs);
        QCOMPARE(stored.value(u"state"_qs).toObject(), QJsonObject({ { u"needsRepair"_qs, QJsonObject() } }));
        QCOMPARE(stored.value(u"lastEmailSent"_qs).toDouble(), 100.0);
        QCOMPARE(stored.value(u"uid"_qs).toInt(), 0x4E5F);
        QCOMPARE(stored.value(u"deviceType"_qs).toInt(), 0);
        QCOMPARE(stored.value(u"peripheralId"_qs).toString(), SamplePeripheral.uuidString());

        const std::shared_ptr<Fob> read = Fob::fromJson(stored, environment());
        QCOMPARE(read->toJson(), stored);
        QCOMPARE(read->state(), Fob::State::needsRepair);
        QVERIFY(!read->inRange());
        QCOMPARE(read->rssi(), -127);
        QCOMPARE(read->batteryLevelLabel(), u"Unknonwn"_qs);

        for (const QString& key : { u"uid"_qs, u"txPower"_qs, u"dateOffset"_qs, u"state"_qs, u"name"_qs,
                 u"serialNumber"_qs, u"encryptionKey"_qs }) {
            QJsonObject missing = stored;
            missing.remove(key);
            QVERIFY2(!decodes([&] { Fob::fromJson(missing, environment()); }), qPrintable(key));
        }
        QJsonObject badDate = stored;
        badDate[u"lastEmailSent"_qs] = u"yesterday"_qs;
        QVERIFY(!decodes([&] { Fob::fromJson(badDate, environment()); }));
    }

    void storedPhoneKeyReadsOldChoicesWithoutWritingThem()
    {
        const std::shared_ptr<PlacedPhone> phone = makePhone();
        QJsonObject stored = phone->toJson();
        QCOMPARE(stored.value(u"isEnabled"_qs), QJsonValue(true));
        QVERIFY(!stored.contains(u"referenceRSSI"_qs));
        stored[u"deviceType"_qs] = 7;
        stored[u"deviceUnlock"_qs] = true;
        stored[u"lockOnWalkAway"_qs] = u"yes"_qs;
        stored[u"referenceRSSI"_qs] = -55;
        stored[u"customKeyRange"_qs] = u"wide"_qs;

        const std::shared_ptr<QuillmarGo> read = QuillmarGo::fromJson(stored, environment());
        QVERIFY(!read->deviceType());
        QCOMPARE(read->deviceTypeName(), u"iphone"_qs);
        QCOMPARE(read->deviceUnlock(), std::optional<bool>(true));
        QVERIFY(!read->lockOnWalkAway());
        QCOMPARE(read->referenceRSSI(), std::optional<double>(-55));
        QVERIFY(!read->customKeyRange());
        QCOMPARE(read->customKeyRangeBinding(), 0.0);
        QCOMPARE(read->state(), QuillmarGo::State::disconnected);
        // The statistics restart at the reference.
        QCOMPARE(read->rssiStats().initialValue(), -55.0);

        // Set again (as the migration may), they still stay out of the record.
        read->setDeviceUnlock(false);
        read->setLockOnWalkAway(true);
        QCOMPARE(read->lockOnWalkAway(), std::optional<bool>(true));
        const QJsonObject written = read->toJson();
        QVERIFY(!written.contains(u"deviceUnlock"_qs));
        QVERIFY(!written.contains(u"lockOnWalkAway"_qs));
        QVERIFY(!written.contains(u"deviceType"_qs));

        stored.remove(u"isEnabled"_qs);
        QVERIFY(!decodes([&] { QuillmarGo::fromJson(stored, environment()); }));
    }

    void deviceTypeNames_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("phoneName");
        QTest::newRow("fob") << 0 << "fob";
        QTest::newRow("iPhone") << 1 << "iphone";
        QTest::newRow("android") << 2 << "android";
        QTest::newRow("none") << -1 << "iphone";
    }
    void deviceTypeNames()
    {
        QFETCH(int, deviceType);
        const QuillmarGo phone(u"Phone"_qs, Owner, enumFromRawValue<DevicePlatformType>(deviceType), KeySerial,
            DeviceKey, SamplePeripheral, nullptr, environment());
        QTEST(phone.deviceTypeName(), "phoneName");
        QCOMPARE(makeFob()->deviceTypeName(), u"fob"_qs);
    }

    void singleCaseStates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("error");
        QTest::newRow("normal") << QByteArray(R"({"normal":{}})") << 0 << QString();
        QTest::newRow("needs repair") << QByteArray(R"({"needsRepair":{}})") << 1 << QString();
        QTest::newRow("factory reset") << QByteArray(R"({"factoryReset":{}})") << 2 << QString();
        QTest::newRow("no key") << QByteArray("{}") << -1 << "Invalid number of keys found, expected one.";
        QTest::newRow("two keys") << QByteArray(R"({"normal":{},"needsRepair":{}})") << -1
                                  << "Invalid number of keys found, expected one.";
        QTest::newRow("unknown key") << QByteArray(R"({"broken":{}})") << -1
                                     << "Invalid number of keys found, expected one.";
    }
    void singleCaseStates()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, state);
        QFETCH(QString, error);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        try {
            const Fob::State read = caseFromSingleCaseObject<Fob::State>(object);
            QCOMPARE(int(read), state);
            QCOMPARE(singleCaseObject(read), object);
        } catch (const DecodingError& failure) {
            QCOMPARE(state, -1);
            QVERIFY2(QString::fromUtf8(failure.what()).endsWith(error), failure.what());
        }
        QCOMPARE(singleCaseObject(QuillmarGo::State::connected), QJsonObject({ { u"connected"_qs, QJsonObject() } }));
    }

    void fobStatusLabels_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<Fob::State>("state");
        QTest::addColumn<bool>("everInRange");
        QTest::addColumn<bool>("inRange");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("primary");
        QTest::newRow("frozen first") << true << Fob::State::needsRepair << true << true << "Frozen" << false;
        QTest::newRow("needs repair") << false << Fob::State::needsRepair << true << true << "Needs Repair" << false;
        QTest::newRow("factory reset") << false << Fob::State::factoryReset << true << false << "Factory Reset"
                                       << false;
        QTest::newRow("never seen") << false << Fob::State::normal << false << false << "Searching" << false;
        QTest::newRow("in range") << false << Fob::State::normal << true << true << "In Range" << true;
        QTest::newRow("gone again") << false << Fob::State::normal << true << false << "Out of Range" << false;
    }
    void fobStatusLabels()
    {
        QFETCH(bool, frozen);
        QFETCH(Fob::State, state);
        QFETCH(bool, everInRange);
        QFETCH(bool, inRange);
        const std::shared_ptr<PlacedFob> fob = makeFob();
        fob->setInRange(everInRange);
        fob->setInRange(inRange);
        fob->setIsFrozen(frozen);
        fob->setState(state);
        QTEST(fob->statusLabel(), "label");
        QTEST(fob->statusLabelColor() == LabelColor::primary, "primary");
    }

    void fobDescription()
    {
        const std::shared_ptr<PlacedFob> fob = makeFob();
        QCOMPARE(fob->description(), u"Keys (Searching): 4E5F / abcdef01, -127dbm, Unknonwn, Date diff: 0.000s"_qs);
        fob->setRssi(-60);
        fob->setBatteryStatus(BatteryStatus { 55, true });
        fob->setClockDrift(1.23456);
        fob->setPeripheralId(std::nullopt);
        QCOMPARE(fob->description(), u"Keys (Searching): 4E5F / , -60dbm, 55% Charging, Date diff: 1.235s"_qs);
    }

    void peripheralAndIdentity()
    {
        const std::shared_ptr<PlacedFob> fob = makeFob();
        auto peripheral = std::make_shared<MemoryBluetoothPeripheral>(QUuid::createUuid(), u"Fob 7"_qs);
        fob->setPeripheral(peripheral);
        QCOMPARE(fob->peripheralId(), PeripheralId(peripheral->identifier()));
        QCOMPARE(fob->peripheralName(), std::optional<QString>(u"Fob 7"_qs));
        // Losing the peripheral keeps its id but not its name.
        fob->setPeripheral(nullptr);
        QCOMPARE(fob->peripheralId(), PeripheralId(peripheral->identifier()));
        QVERIFY(!fob->peripheralName());

        const QuillmarGo lowerCase(u"Phone"_qs, Owner, DevicePlatformType::android,
            *SerialNumber::fromString(u"0a:1b:2c:3d:4e:5f"_qs), DeviceKey, SamplePeripheral, nullptr, environment());
        QVERIFY(lowerCase == *fob);
        QCOMPARE(qHash(lowerCase), qHash(*fob));
    }

    void fobStatusFromTheWebService()
    {
        const std::shared_ptr<PlacedFob> fob = makeFob();
        fob->updateKey(KeyStatusUpdate { u"Keys"_qs, true, 12.5, u"745"_qs });
        QCOMPARE(fob->firmwareVersion().rawValue(), quint16(745));
        QCOMPARE(fob->txPower(), 12.5);
        fob->updateKey(KeyStatusUpdate { u"Keys"_qs, true, std::nan(""), u"70000"_qs });
        QCOMPARE(fob->firmwareVersion().rawValue(), quint16(745));
        QVERIFY(std::isnan(fob->txPower()));
    }

    void phoneStatusLabels_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QuillmarGo::State>("state");
        QTest::addColumn<int>("link");
        QTest::addColumn<bool>("inRange");
        QTest::addColumn<QString>("label");
        using S = QuillmarGo::State;
        QTest::newRow("frozen") << true << false << S::connected << 2 << true << "Frozen";
        QTest::newRow("disabled") << false << false << S::connected << 2 << true << "Disabled";
        QTest::newRow("connected in range") << false << true << S::connected << 2 << true << "Connected";
        QTest::newRow("connected out of range") << false << true << S::connected << 2 << false << "Out of Range";
        QTest::newRow("no peripheral") << false << true << S::connected << -1 << true << "No Peripheral";
        QTest::newRow("link connecting") << false << true << S::connected << 1 << true << "Peripheral Connecting";
        QTest::newRow("link disconnecting") << false << true << S::connected << 3 << true << "Peripheral Disconnecting";
        QTest::newRow("disconnected") << false << true << S::disconnected << 2 << true << "Disconnected";
        QTest::newRow("verifying") << false << true << S::verifyingKey << 2 << true << "Connecting...";
        QTest::newRow("failed") << false << true << S::failedToConnect << -1 << false << "Failure";
    }
    void phoneStatusLabels()
    {
        QFETCH(bool, frozen);
        QFETCH(bool, enabled);
        QFETCH(QuillmarGo::State, state);
        QFETCH(int, link);
        QFETCH(bool, inRange);
        const std::shared_ptr<PlacedPhone> phone = makePhone();
        if (link >= 0) {
            auto peripheral = std::make_shared<MemoryBluetoothPeripheral>(SamplePeripheral.uuid().uuid());
            peripheral->setState(*enumFromRawValue<BluetoothPeripheral::LinkState>(link));
            phone->setPeripheral(peripheral);
        }
        phone->setIsFrozen(frozen);
        phone->setIsEnabled(enabled);
        phone->setState(state);
        phone->setInRange(inRange);
        QTEST(phone->statusLabel(), "label");
    }

    void phoneKeyRange_data()
    {
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("customRange");
        QTest::addColumn<double>("settingsOffset");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<bool>("inRange");
        const double none = std::nan("");
        QTest::newRow("reference -50 near: -62 stays out")
            << -50.0 << none << -12.0 << false << QList<int> { -62 } << false;
        QTest::newRow("reference -50 near: -61 comes in")
            << -50.0 << none << -12.0 << false << QList<int> { -61 } << true;
        QTest::newRow("custom range -3: -53 stays out")
            << -50.0 << -3.0 << -18.0 << false << QList<int> { -53 } << false;
        QTest::newRow("custom range -3: -52 comes in") << -50.0 << -3.0 << -18.0 << false << QList<int> { -52 } << true;
        QTest::newRow("no reference: filtered -80 is out")
            << none << none << -12.0 << false << QList<int> { -80 } << false;
        QTest::newRow("no reference: a first -87 is out")
            << none << none << -12.0 << false << QList<int> { -87 } << false;
        QTest::newRow("no reference: -79 is in") << none << none << -12.0 << false << QList<int> { -79 } << true;
        QTest::newRow("authenticated: filtered above -80 keeps it")
            << -50.0 << none << -12.0 << true << QList<int> { -40, -70 } << true;
        QTest::newRow("authenticated: filtered at -80 loses it")
            << -80.0 << none << -12.0 << true << QList<int> { -70, -80, -90, -90, -90 } << false;
    }
    void phoneKeyRange()
    {
        QFETCH(double, reference);
        QFETCH(double, customRange);
        QFETCH(double, settingsOffset);
        QFETCH(bool, authenticated);
        QFETCH(QList<int>, readings);
        const std::shared_ptr<PlacedPhone> phone = makePhone(settingsOffset);
        if (!std::isnan(reference)) {
            phone->setReferenceRSSI(reference);
        }
        if (!std::isnan(customRange)) {
            phone->setCustomKeyRange(customRange);
        }
        if (authenticated) {
            auto peripheral = std::make_shared<MemoryBluetoothPeripheral>(SamplePeripheral.uuid().uuid());
            peripheral->setState(BluetoothPeripheral::LinkState::connected);
            phone->setPeripheral(peripheral);
            phone->setState(QuillmarGo::State::connected);
        }
        for (const int reading : readings) {
            phone->updateRSSI(reading);
        }
        QTEST(phone->inRange(), "inRange");
    }

    // A reference that is not a finite number (pairing with no raw sample averages to NaN) is refused:
    // the key keeps the reference it had, and its range follows that one.
    void nonFiniteReferenceIsNeverStored_data()
    {
        QTest::addColumn<std::optional<double>>("before");
        QTest::addColumn<double>("offered");
        QTest::addColumn<int>("reading");
        QTest::addColumn<bool>("inRange");
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("NaN, no reference: filtered -79 is in") << std::optional<double>() << nan << -79 << true;
        QTest::newRow("NaN keeps -50: -61 is in") << std::optional<double>(-50) << nan << -61 << true;
        QTest::newRow("+inf keeps -50: -61 is in") << std::optional<double>(-50) << inf << -61 << true;
        QTest::newRow("-inf keeps -50: -62 is out") << std::optional<double>(-50) << -inf << -62 << false;
    }
    void nonFiniteReferenceIsNeverStored()
    {
        QFETCH(std::optional<double>, before);
        QFETCH(double, offered);
        QFETCH(int, reading);
        const std::shared_ptr<PlacedPhone> phone = makePhone();
        if (before) {
            phone->setReferenceRSSI(before);
        }
        QSignalSpy changes(phone.get(), &QuillmarGo::referenceRSSIChanged);

        phone->setReferenceRSSI(offered);

        QCOMPARE(phone->referenceRSSI(), before);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(logLines(u"KeyAuth", LogLevel::Error).size(), 1);
        phone->updateRSSI(reading);
        QTEST(phone->inRange(), "inRange");
    }

    void phoneKeyLogsEachChangeOfRange()
    {
        const std::shared_ptr<PlacedPhone> phone = makePhone();
        phone->updateRSSI(-60);
        phone->updateRSSI(-60);
        QCOMPARE(logLines(u"KeyAuth"), QStringList { u"<private> (Disconnected, abcdef01, RSSI -60) is in range"_qs });
    }

private:
    template <typename Operation> static bool decodes(Operation&& operation)
    {
        try {
            operation();
            return true;
        } catch (const DecodingError&) {
            return false;
        }
    }
};

QTEST_GUILESS_MAIN(TestKeys)
#include "TestKeys.moc"
