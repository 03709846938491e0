#include <QTest>

#include "app/Proximity/KeyRangeRules.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/KeyDevices/Stats.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::KeyRangeRules;

namespace {

const UserId Owner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const EncryptionKey DeviceKey(AESKey(QByteArray(16, '\x01')));
const SerialNumber PhoneSerial = *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:60"));
const PeripheralId Peripheral = *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678");

} // namespace

Q_DECLARE_METATYPE(quillmar::ColorName)

// The phone key's range slider and calibration sheet, apart from drawing: where slider and marker
// stand, the strength bar, and what "Calibrate" stores.
class TestKeyRangeRules : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;

    std::shared_ptr<QuillmarGo> phone()
    {
        KeyEnvironment environment;
        environment.clock = &m_clock;
        return std::make_shared<QuillmarGo>(QStringLiteral("Ann's phone"), Owner, DevicePlatformType::iPhone,
            PhoneSerial, DeviceKey, Peripheral, nullptr, environment);
    }

private Q_SLOTS:
    // The marker's position and whether its waves show, for the key's range offset.
    void phoneMarker_data()
    {
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("phone");
        QTest::addColumn<bool>("waves");
        QTest::newRow("12 dB below, range -12: on the edge, no waves") << -50.0 << -62.0 << -12.0 << 12.0 << false;
        QTest::newRow("12 dB below, range -13: waves") << -50.0 << -62.0 << -13.0 << 12.0 << true;
        QTest::newRow("stronger than the reference: left end") << -50.0 << -45.0 << -3.0 << 3.0 << false;
        QTest::newRow("30 dB below: right end") << -50.0 << -80.0 << -20.0 << 20.0 << false;
        QTest::newRow("6 dB below, range -18: waves") << -50.0 << -56.0 << -18.0 << 6.0 << true;
    }
    void phoneMarker()
    {
        QFETCH(double, reference);
        QFETCH(double, current);
        QFETCH(double, threshold);
        QFETCH(double, phone);
        const double value = sliderValue(threshold);
        QCOMPARE(value, -threshold);
        QCOMPARE(thresholdFor(value), threshold);
        QCOMPARE(phonePosition(reference, current), phone);
        QTEST(showsPhoneWaves(phonePosition(reference, current), value), "waves");
    }

    void dragsStayWithinTheRange_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("value");
        QTest::newRow("left of the track") << -30.0 << 3.0;
        QTest::newRow("left end") << 0.0 << 3.0;
        QTest::newRow("40 %") << 80.0 << 9.8;
        QTest::newRow("right end") << 200.0 << 20.0;
        QTest::newRow("right of the track") << 260.0 << 20.0;
    }
    void dragsStayWithinTheRange()
    {
        QFETCH(double, x);
        QFETCH(double, value);
        const double dragged = dragValue(x, 200, SliderRange);
        QVERIFY2(qAbs(dragged - value) < 1e-9, qPrintable(QString::number(dragged)));
        QVERIFY(qAbs(trackFraction(dragged, SliderRange) - std::clamp(x / 200, 0.0, 1.0)) < 1e-9);
    }

    void strengthBar_data()
    {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<ColorName>("tint");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("canCalibrate");
        QTest::newRow("-20") << -20 << ColorName::green << 1.0 << true;
        QTest::newRow("-30") << -30 << ColorName::green << 1.0 << true;
        QTest::newRow("-55") << -55 << ColorName::green << 35.0 / 60 << true;
        QTest::newRow("-56") << -56 << ColorName::green << 34.0 / 60 << false;
        QTest::newRow("-60") << -60 << ColorName::green << 0.5 << false;
        QTest::newRow("-67") << -67 << ColorName::green << 23.0 / 60 << false;
        QTest::newRow("-68") << -68 << ColorName::orange << 22.0 / 60 << false;
        QTest::newRow("-80") << -80 << ColorName::orange << 10.0 / 60 << false;
        QTest::newRow("-81") << -81 << ColorName::yellow << 9.0 / 60 << false;
        QTest::newRow("-90") << -90 << ColorName::yellow << 0.0 << false;
        QTest::newRow("-91") << -91 << ColorName::red << 0.0 << false;
        QTest::newRow("-95") << -95 << ColorName::red << 0.0 << false;
    }
    void strengthBar()
    {
        QFETCH(int, rssi);
        QFETCH(double, progress);
        QTEST(signalTint(rssi), "tint");
        QVERIFY2(qAbs(signalProgress(rssi) - progress) < 1e-9, qPrintable(QString::number(signalProgress(rssi))));
        QTEST(canCalibrate(rssi), "canCalibrate");
        QCOMPARE(signalStrengthText(rssi), QStringLiteral("Signal Strength: %1dbm").arg(rssi));
    }

    // Samples are "<type> <value> <seconds ago>"; the key's reference before calibrating is -70.
    void calibrationAveragesRecentFilteredSamples_data()
    {
        QTest::addColumn<QStringList>("samples");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<double>("reference");
        QTest::newRow("3 s and 9.9 s ago count") << QStringList { "Kalman -60 3", "Kalman -62 9.9" } << true << -61.0;
        QTest::newRow("exactly 10 s ago does not")
            << QStringList { "Kalman -40 10", "Kalman -60 3", "Kalman -62 9.9" } << true << -61.0;
        QTest::newRow("raw and AEMA never count")
            << QStringList { "raw -30 1", "AEMA -35 1", "Kalman -58 2" } << true << -58.0;
        QTest::newRow("a sample dated ahead counts by its distance")
            << QStringList { "Kalman -50 -2", "Kalman -60 -11" } << true << -50.0;
        QTest::newRow("no recent filtered sample keeps the reference")
            << QStringList { "raw -50 1", "Kalman -60 12" } << false << -70.0;
    }
    void calibrationAveragesRecentFilteredSamples()
    {
        QFETCH(QStringList, samples);
        QFETCH(bool, stored);
        QFETCH(double, reference);
        const std::shared_ptr<QuillmarGo> key = phone();
        key->setReferenceRSSI(-70);
        const QDateTime now = m_clock.now();
        QList<Statistic> values;
        for (const QString& sample : samples) {
            const QStringList parts = sample.split(u' ');
            values.append(
                Statistic(now.addMSecs(-qRound64(parts[2].toDouble() * 1000)), parts[1].toDouble(), parts[0]));
        }
        key->rssiStats().setValues(values);

        QTEST(calibrate(*key, now), "stored");
        QCOMPARE(key->referenceRSSI(), std::optional(reference));
        QCOMPARE(calibratedReference(values, now).has_value(), stored);
    }

    // "Custom" starts at "Near" and has the key read its signal often; "Use App Setting" undoes both.
    void choosingTheRangeKind()
    {
        const std::shared_ptr<QuillmarGo> key = phone();
        chooseCustomKeyRange(*key, true);
        QCOMPARE(key->customKeyRange(), std::optional(-12.0));
        QVERIFY(key->isScanning());
        QCOMPARE(sliderValue(key->customKeyRangeBinding()), 12.0);
        chooseCustomKeyRange(*key, false);
        QVERIFY(!key->customKeyRange());
        QVERIFY(!key->isScanning());
    }
};

QTEST_GUILESS_MAIN(TestKeyRangeRules)
#include "TestKeyRangeRules.moc"
