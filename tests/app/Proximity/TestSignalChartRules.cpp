#include <cmath>
#include <limits>

#include <QTest>

#include "app/Proximity/SignalChartRules.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/QuillmarGo.h"

using namespace quillmar;
using namespace quillmar::SignalChartRules;

namespace {

const QDateTime ChartStart = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

QList<Statistic> samples(const QList<double>& values)
{
    QList<Statistic> result;
    for (qsizetype i = 0; i < values.size(); ++i) {
        result.append(Statistic(ChartStart.addSecs(i), values.at(i), Statistic::raw));
    }
    return result;
}

const SerialNumber ChartPhoneSerial = *SerialNumber::fromString(QStringLiteral("0a:1b:2c:3d:4e:5f"));
const UserId ChartOwner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const EncryptionKey ChartDeviceKey(AESKey(QByteArray(16, '\x01')));
const PeripheralId ChartPeripheral = *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678");

std::shared_ptr<QuillmarGo> phone(std::optional<double> reference, std::optional<double> customRange)
{
    auto key = std::make_shared<QuillmarGo>(QStringLiteral("Phone"), ChartOwner, DevicePlatformType::iPhone,
        ChartPhoneSerial, ChartDeviceKey, ChartPeripheral);
    key->setReferenceRSSI(reference);
    key->setCustomKeyRange(customRange);
    return key;
}

} // namespace

Q_DECLARE_METATYPE(quillmar::SignalChartRules::Range)
Q_DECLARE_METATYPE(quillmar::SignalChartRules::AnnotationAlignment)
Q_DECLARE_METATYPE(quillmar::SignalChartRules::DriftColor)

class TestSignalChartRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scalesFollowTheSamples_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<SignalChartRules::Range>("range");
        QTest::newRow("roundtrip, none") << "roundtrip" << QList<double> {} << SignalChartRules::Range { 0, 100 };
        QTest::newRow("roundtrip, zeros")
            << "roundtrip" << QList<double> { 0, 0 } << SignalChartRules::Range { 0, 100 };
        QTest::newRow("roundtrip, 80 ms")
            << "roundtrip" << QList<double> { 20, 80, 40 } << SignalChartRules::Range { 0, 96 };
        QTest::newRow("drift, none") << "drift" << QList<double> {} << SignalChartRules::Range { 0, 3 };
        QTest::newRow("drift, 2 s") << "drift" << QList<double> { 1, 2 } << SignalChartRules::Range { 0, 3 };
        QTest::newRow("drift, 5 s") << "drift" << QList<double> { 5, 1 } << SignalChartRules::Range { 0, 6 };
    }
    void scalesFollowTheSamples()
    {
        QFETCH(QString, chart);
        QFETCH(QList<double>, values);
        QFETCH(SignalChartRules::Range, range);
        const SignalChartRules::Range computed
            = chart == u"roundtrip" ? roundtripRange(samples(values)) : clockDriftRange(samples(values));
        QCOMPARE(computed.lower, range.lower);
        QVERIFY2(qFuzzyCompare(computed.upper, range.upper), qPrintable(QString::number(computed.upper)));
    }

    // The phone's nearness level and the four marks of its signal chart.
    void phoneSignalScaleAndMarks()
    {
        const auto calibrated = phone(-45, -12);
        const double threshold = rssiThreshold(*calibrated, -6);
        QCOMPARE(threshold, -57.0);
        const RSSIScale scale = rssiScale(samples({ -70, -50, -60 }), threshold, calibrated->referenceRSSI());
        QCOMPARE(scale.range, (SignalChartRules::Range { -70, -28 }));
        QCOMPARE(scale.marks, (QList<double> { -70, -57, -45, -28 }));
        QVERIFY(scale.marksThresholdAndReference);

        // Without its own range the application's counts; without a reference nothing is marked red.
        QCOMPARE(rssiThreshold(*phone(-45, std::nullopt), -18), -63.0);
        const auto uncalibrated = phone(std::nullopt, -12);
        QCOMPARE(rssiThreshold(*uncalibrated, -6), -67.0);
        const RSSIScale plain = rssiScale(samples({ -60, -25 }), -67, std::nullopt);
        QCOMPARE(plain.marks, (QList<double> { -67, -67, -30, -23 }));
        QVERIFY(!plain.marksThresholdAndReference);
        QCOMPARE(rssiScale({}, -67, std::nullopt).range, (SignalChartRules::Range { -100, -20 }));

        const Fob fob(QStringLiteral("Fob"), ChartOwner, ChartPhoneSerial, ChartDeviceKey, 0, FirmwareVersion(731));
        QCOMPARE(rssiThreshold(fob, -6), -67.0);
    }

    // Halfway between two samples the earlier one wins; the label sits inside the chart at both ends.
    void theSampleUnderThePointer()
    {
        const QList<Statistic> twenty = samples(QList<double>(20, -60));
        QCOMPARE(nearestStatistic(twenty, ChartStart.addMSecs(2500)), std::optional<qsizetype>(2));
        QCOMPARE(nearestStatistic(twenty, ChartStart.addSecs(-30)), std::optional<qsizetype>(0));
        QCOMPARE(nearestStatistic({}, ChartStart), std::nullopt);
        const QList<std::pair<int, AnnotationAlignment>> rows { { 0, AnnotationAlignment::leading },
            { 4, AnnotationAlignment::leading }, { 5, AnnotationAlignment::centre },
            { 15, AnnotationAlignment::centre }, { 16, AnnotationAlignment::trailing },
            { 19, AnnotationAlignment::trailing } };
        for (const auto& [position, alignment] : rows) {
            QCOMPARE(annotationAlignment(twenty, ChartStart.addSecs(position)), alignment);
        }
        QCOMPARE(annotationAlignment(twenty, ChartStart.addMSecs(500)), AnnotationAlignment::centre);
    }

    void textsAsTheWindowShowsThem()
    {
        QCOMPARE(annotationText(-61.7, QStringLiteral("dBm")), QStringLiteral("-61dBm"));
        QCOMPARE(annotationText(153.9, QStringLiteral("ms")), QStringLiteral("153ms"));
        QCOMPARE(annotationText(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("ms")), QString());
        QVERIFY(!showsMarker(-100, -100));
        QVERIFY(showsMarker(-99.5, -100));
        QCOMPARE(currentRSSIText(-127), QStringLiteral("Current RSSI: -127dbm"));
        QCOMPARE(rssiText(-61), QStringLiteral("RSSI: -61dbm"));
        QCOMPARE(roundtripTimeText(153.42), QStringLiteral("Roundtrip Time: 153.420ms"));
        QCOMPARE(clockDriftText(0.5), QStringLiteral("Clock drift: 0.500s"));
    }

    void driftColours()
    {
        QCOMPARE(clockDriftColor(2.0), DriftColor::blue);
        QCOMPARE(clockDriftColor(2.5), DriftColor::blue);
        QCOMPARE(clockDriftColor(2.8), DriftColor::orange);
        QCOMPARE(clockDriftColor(3.0), DriftColor::orange);
        QCOMPARE(clockDriftColor(3.5), DriftColor::red);
    }

    void keysAreFoundIgnoringLetterCase()
    {
        const auto key = phone(std::nullopt, std::nullopt);
        const QList<std::shared_ptr<Key>> keys { key };
        QCOMPARE(findKey(keys, SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:5F"))), key);
        QCOMPARE(findKey(keys, SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:60"))), nullptr);
        QCOMPARE(findKey(keys, std::nullopt), nullptr);
    }
};

QTEST_MAIN(TestSignalChartRules)
#include "TestSignalChartRules.moc"
