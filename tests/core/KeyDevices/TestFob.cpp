#include <QTest>

#include "base/LogStore.h"
#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;
using namespace std::chrono_literals;
using quillmar::test::logLines;
using quillmar::test::SimulatedFob;

namespace {

const SerialNumber FobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const SerialNumber OtherSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:60"_qs);
const EncryptionKey FobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
const EncryptionKey OtherKey(AESKey(QByteArray::fromHex("f0e0d0c0b0a090807060504030201000")));
const QDateTime FobStart(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

} // namespace

// Fob dates are local wall-clock time; these tests run with the zone pinned to UTC.
class TestFob : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    NotificationCenter m_center;

    std::shared_ptr<Fob> makeFob(
        quint16 firmware = 731, const SerialNumber& serial = FobSerial, const EncryptionKey& key = FobKey)
    {
        KeyEnvironment environment;
        environment.clock = &m_clock;
        environment.notificationCenter = &m_center;
        return std::make_shared<Fob>(
            u"Keys"_qs, UserId(), serial, key, 0.0, FirmwareVersion(firmware), std::nullopt, nullptr, environment);
    }

    // Our clock `drift` ahead of the fob's.
    void setDrift(SimulatedFob& simulated, std::chrono::milliseconds drift)
    {
        m_clock.setNow(simulated.clock().now().addMSecs(drift.count()));
    }

    // One advertisement a second, for `count` seconds.
    void advertise(Fob& fob, SimulatedFob& simulated, int count)
    {
        for (int i = 0; i < count; ++i) {
            fob.handleAdvertisement(simulated.manufacturerData(), -60);
            simulated.clock().advance(1s);
            m_clock.advance(1s);
        }
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_clock.setNow(FobStart);
    }

    void filteredDriftDecidesRepair_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("driftMs");
        QTest::addColumn<bool>("present");
        QTest::newRow("fob 731 at 5.0 s") << 731 << 5000 << true;
        QTest::newRow("fob 731 at 5.001 s") << 731 << 5001 << false;
        QTest::newRow("android 100 at 60 s") << 100 << 60000 << true;
        QTest::newRow("android 100 at 60.001 s") << 100 << 60001 << false;
        QTest::newRow("android 200 at 60.001 s") << 200 << 60001 << false;
    }
    void filteredDriftDecidesRepair()
    {
        QFETCH(int, firmware);
        QFETCH(int, driftMs);
        QFETCH(bool, present);
        SimulatedFob simulated(FobSerial, FobKey, quint16(firmware));
        const std::shared_ptr<Fob> fob = makeFob(quint16(firmware));
        setDrift(simulated, std::chrono::milliseconds(driftMs));
        // The filter needs a run of samples before its estimate reaches the measured drift.
        advertise(*fob, simulated, 120);
        QCOMPARE(fob->inRange(), present);
        QCOMPARE(fob->state(), present ? Fob::State::normal : Fob::State::needsRepair);
        QCOMPARE(fob->clockDrift(), driftMs / 1000.0);
        const QStringList drifts = logLines(u"Fob Central", LogLevel::Error);
        QCOMPARE(drifts.isEmpty(), present);
        if (!present) {
            QVERIFY(drifts.first().startsWith(u"Fob clock drift exceeds tolerance: "_qs));
        }
    }

    void rejectedAdvertisementsLogTheirLine_data()
    {
        QTest::addColumn<bool>("wrongKey");
        QTest::newRow("another key") << true;
        QTest::newRow("another serial") << false;
    }
    void rejectedAdvertisementsLogTheirLine()
    {
        QFETCH(bool, wrongKey);
        SimulatedFob simulated(wrongKey ? FobSerial : OtherSerial, wrongKey ? OtherKey : FobKey);
        const std::shared_ptr<Fob> fob = makeFob();
        setDrift(simulated, 0ms);
        advertise(*fob, simulated, 1);
        QVERIFY(!fob->inRange());
        // Another key opens the block into noise that still holds a date: the serial tells.
        QCOMPARE(
            logLines(u"Fob Central", LogLevel::Error), QStringList { u"Serial number does not match: <private>"_qs });
    }

    void aSerialInOtherLetterCaseIsAccepted()
    {
        SimulatedFob simulated(FobSerial, FobKey);
        const std::shared_ptr<Fob> fob = makeFob(731, *SerialNumber::fromString(u"0a:1b:2c:3d:4e:5f"_qs));
        setDrift(simulated, 0ms);
        advertise(*fob, simulated, 1);
        QVERIFY(fob->inRange());
    }

    void pairingModesAndResets()
    {
        SimulatedFob simulated(FobSerial, FobKey);
        const std::shared_ptr<Fob> fob = makeFob();
        setDrift(simulated, 0ms);
        advertise(*fob, simulated, 1);
        QVERIFY(fob->inRange());

        simulated.setMode(KeyMode::firstTimePair);
        advertise(*fob, simulated, 1);
        QVERIFY(!fob->inRange());
        QCOMPARE(fob->state(), Fob::State::normal);

        fob->setState(Fob::State::needsRepair);
        simulated.setMode(KeyMode::unpaired);
        advertise(*fob, simulated, 1);
        QCOMPARE(fob->state(), Fob::State::factoryReset);
        QCOMPARE(fob->statusLabel(), u"Factory Reset"_qs);

        // Paired again: its next unlocking advertisement proves it.
        simulated.setMode(KeyMode::unlocking);
        advertise(*fob, simulated, 1);
        QCOMPARE(fob->state(), Fob::State::normal);
        QVERIFY(fob->inRange());
        QVERIFY(fob->authenticated());
    }

    void aReplayedAdvertisementDoesNotRefreshPresence()
    {
        SimulatedFob simulated(FobSerial, FobKey);
        const std::shared_ptr<Fob> fob = makeFob();
        setDrift(simulated, 0ms);
        const ManufacturerData recorded = simulated.manufacturerData();
        advertise(*fob, simulated, 3);
        fob->outOfRange();

        fob->handleAdvertisement(recorded, -60);
        QVERIFY(!fob->inRange());
        // The same second as the newest one is accepted: a fob advertises several times a second.
        advertise(*fob, simulated, 1);
        QVERIFY(fob->inRange());
    }

    // A recording played back long after cannot make the fob present, nor push it into needing repair:
    // only an advertisement newer than the newest accepted is measured for drift. One of the very same
    // second is a repeat, which keeps the fob present only just after that second was first heard.
    void aRecordingNeverFeedsTheDriftFilter_data()
    {
        QTest::addColumn<bool>("newest");
        QTest::newRow("an older advertisement") << false;
        QTest::newRow("the newest advertisement") << true;
    }
    void aRecordingNeverFeedsTheDriftFilter()
    {
        QFETCH(bool, newest);
        SimulatedFob simulated(FobSerial, FobKey);
        const std::shared_ptr<Fob> fob = makeFob();
        setDrift(simulated, 0ms);
        advertise(*fob, simulated, 2);
        const ManufacturerData recorded = simulated.manufacturerData();
        advertise(*fob, simulated, newest ? 1 : 3);
        fob->outOfRange();

        // At once, a repeat of the newest second is one; an older advertisement never is.
        fob->handleAdvertisement(recorded, -60);
        QCOMPARE(fob->inRange(), newest);
        fob->outOfRange();

        // The fob is gone; a minute later its recording is played back, for minutes.
        m_clock.advance(60s);
        for (int second = 0; second < 120; ++second) {
            m_clock.advance(1s);
            fob->handleAdvertisement(recorded, -60);
        }
        QVERIFY(!fob->inRange());
        QCOMPARE(fob->state(), Fob::State::normal);
        QCOMPARE(fob->clockDrift(), 0.0);
        QCOMPARE(fob->clockDriftStats().latestValue(), 0.0);

        // The fob itself comes back, its clock still right.
        simulated.clock().setNow(m_clock.now());
        advertise(*fob, simulated, 1);
        QVERIFY(fob->inRange());
        QVERIFY(fob->authenticated());
    }

    void repairByDateUpdateMakesTheFobPresentAgain()
    {
        SimulatedFob simulated(FobSerial, FobKey);
        const std::shared_ptr<Fob> fob = makeFob();
        // The fob's clock went an hour ahead (as at a change of daylight saving time).
        m_clock.setNow(simulated.clock().now().addSecs(-3600));
        advertise(*fob, simulated, 30);
        QCOMPARE(fob->state(), Fob::State::needsRepair);
        QVERIFY(!fob->inRange());

        // Its clock is set right again, so its dates move back; the date update measures the offset.
        simulated.clock().setNow(m_clock.now());
        const DTU challenge = *DTU::challenge(FobKey);
        const std::optional<QByteArray> answer = simulated.answerChallenge(challenge.encryptedData());
        QVERIFY(answer);
        const std::optional<double> offset = challenge.verify(EncryptedBlock(*answer), FobKey, m_clock);
        QCOMPARE(offset, std::optional<double>(0.0));

        int rangeUpdates = 0;
        ObservationToken token = m_center.observe(
            KeyDeviceKeys::keyRangeUpdated, this, [&](const Notification&) { ++rangeUpdates; }, fob.get());
        fob->completeRepair(*offset);
        QCOMPARE(fob->state(), Fob::State::normal);
        QVERIFY(!fob->inRange());
        QCoreApplication::processEvents();
        QCOMPARE(rangeUpdates, 1);

        advertise(*fob, simulated, 1);
        QVERIFY(fob->inRange());
        QCOMPARE(fob->statusLabel(), u"In Range"_qs);
    }

    void anImpossibleClockNeedsRepair()
    {
        SimulatedFob simulated(FobSerial, FobKey);
        const std::shared_ptr<Fob> fob = makeFob();
        setDrift(simulated, 0ms);
        // Day 0 of month 0, hour 99: read as a date in 1999, decades of drift. (After a newer
        // advertisement it would be older than that one, so no different from a recording.)
        simulated.setRawClockBytes(QByteArray::fromHex("000000633b3b"));
        advertise(*fob, simulated, 1);
        QCOMPARE(fob->state(), Fob::State::needsRepair);
        QVERIFY(!fob->inRange());
        QVERIFY(fob->clockDrift() > 20.0 * 365 * 86400);
        QCOMPARE(logLines(u"Fob Central", LogLevel::Error).size(), 1);
    }

    void oneLargeSampleFailsAuthenticationOnly()
    {
        SimulatedFob simulated(FobSerial, FobKey);
        const std::shared_ptr<Fob> fob = makeFob();
        setDrift(simulated, 0ms);
        advertise(*fob, simulated, 5);
        setDrift(simulated, 8s);
        advertise(*fob, simulated, 1);
        QVERIFY(fob->inRange());
        QCOMPARE(fob->clockDrift(), 8.0);
        QVERIFY(!fob->authenticated());
        QCOMPARE(fob->batteryLevelLabel(), u"80%"_qs);
    }
};

QTEST_GUILESS_MAIN(TestFob)
#include "TestFob.moc"
