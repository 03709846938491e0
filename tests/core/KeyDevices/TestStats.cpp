#include <QTest>

#include <cmath>

#include "core/KeyDevices/Stats.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

QStringList typesOf(const QList<Statistic>& values)
{
    QStringList types;
    for (const Statistic& sample : values) {
        types.append(sample.type);
    }
    return types;
}

} // namespace

class TestStats : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;

private Q_SLOTS:
    void windowsStartFullAndDropWhatAges()
    {
        const Stats stats(300s, { "raw", "Kalman" }, 0, m_clock);
        QCOMPARE(stats.values().size(), 20);
        QCOMPARE(stats.values().constFirst().date, m_clock.now().addSecs(-300));
        QCOMPARE(stats.values().at(2).date, m_clock.now().addSecs(-270));
        QCOMPARE(typesOf(stats.values()).mid(0, 2), (QStringList { "raw", "Kalman" }));

        Stats untyped(300s, {}, 5, m_clock);
        QCOMPARE(untyped.values().size(), 10);
        QCOMPARE(untyped.values().constFirst().type, QString());
        // The oldest samples are exactly one window old by now, so the first append drops them.
        untyped.append(Statistic(7, "raw", m_clock));
        QCOMPARE(untyped.values().size(), 10);
        QCOMPARE(untyped.values().constFirst().date, m_clock.now().addSecs(-270));
        QCOMPARE(untyped.latestValue(), 7.0);
    }

    void anEmptyWindowKeepsNothing()
    {
        Stats stats(0s, { "raw" }, -127, m_clock);
        QVERIFY(stats.values().isEmpty());
        stats.append(Statistic(-60, "raw", m_clock));
        QVERIFY(stats.values().isEmpty());
        QCOMPARE(stats.latestValue(), -60.0);
    }

    void kalmanFilterSteps()
    {
        KalmanFilteredStats stats(300s, {}, 0, m_clock);
        QCOMPARE(stats.kalmanFilteredValue(), 0.0);
        QVERIFY(std::isnan(stats.kalmanFilteredAverage()));
        stats.append(Statistic(-60, "raw", m_clock));
        QVERIFY(std::abs(stats.kalmanFilteredValue() - (-60 * 1.01 / 1.11)) < 1e-12);
        // The covariance is now 0.1 * 1.01 / 1.11; the next gain follows from it.
        const double covariance = 0.1 * 1.01 / 1.11 + 0.01;
        const double gain = covariance / (covariance + 0.1);
        const double first = stats.kalmanFilteredValue();
        stats.append(Statistic(-70, "raw", m_clock));
        QVERIFY(std::abs(stats.kalmanFilteredValue() - (first + gain * (-70 - first))) < 1e-12);
        QCOMPARE(stats.kalmanFilteredAverage(), -65.0);
        QCOMPARE(typesOf(stats.values()).last(2), (QStringList { "Kalman", "raw" }));
    }

    void seededFilterStartsAtTheFirstSample()
    {
        RSSIStats stats(300s, { "raw" }, -127, m_clock);
        stats.setSeedsWithFirstSample(true);
        // Unseeded, a first -87 filters to about -79.2, above the phone key's -80 limit.
        stats.append(Statistic(-87, "raw", m_clock));
        QCOMPARE(stats.kalmanFilteredValue(), -87.0);
        stats.append(Statistic(-77, "raw", m_clock));
        QVERIFY(stats.kalmanFilteredValue() > -87 && stats.kalmanFilteredValue() < -77);
    }

    void movingAverageFollowsRisesFaster()
    {
        RSSIStats stats(300s, { "raw" }, -127, m_clock);
        const qsizetype prefilled = stats.values().size();
        stats.append(Statistic(-60, "raw", m_clock));
        QVERIFY(std::abs(stats.AEMAFilteredValue() - (-80.1)) < 1e-9);
        m_clock.advance(1s);
        stats.append(Statistic(-90, "raw", m_clock));
        QVERIFY(std::abs(stats.AEMAFilteredValue() - (-83.07)) < 1e-9);
        QCOMPARE(stats.latestValue(), -90.0);
        // Three entries per sample, less the oldest pre-filled sample that aged out.
        QCOMPARE(stats.values().size(), prefilled - 1 + 6);
        QCOMPARE(typesOf(stats.values()).last(3), (QStringList { "AEMA", "Kalman", "raw" }));
    }

    void changingASettingFiltersTheWindowAgain()
    {
        RSSIStats stats(300s, { "raw" }, -127, m_clock);
        stats.append(Statistic(-60, "raw", m_clock));
        stats.setCovarianceOfProcessNoise(0.5);
        QCOMPARE(typesOf(stats.values()).last(), QStringLiteral("Kalman"));
        const qsizetype raws = typesOf(stats.values()).count("raw");
        QCOMPARE(typesOf(stats.values()).count("Kalman"), raws);

        stats.setAlphaDown(0.5);
        QCOMPARE(typesOf(stats.values()).last(), QStringLiteral("AEMA"));
        QCOMPARE(typesOf(stats.values()).count("AEMA"), raws);
        // The pre-filled raw samples at -127 leave the average where it started until the -60.
        QVERIFY(std::abs(stats.AEMAFilteredValue() - (-127 + 67 * 0.7)) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestStats)
#include "TestStats.moc"
