#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include "app/Proximity/ui/FobClockDriftChartView.h"
#include "app/Proximity/ui/KeyStatsView.h"
#include "app/Proximity/ui/LineChart.h"
#include "app/Proximity/ui/SignalCharts.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ColorGradient.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/KeyDevices/Stats.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;

namespace {

const UserId StatsOwner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const EncryptionKey StatsDeviceKey(AESKey(QByteArray(16, '\x01')));
const SerialNumber StatsFobSerial = *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:5F"));
const SerialNumber StatsPhoneSerial = *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:60"));
const PeripheralId StatsPeripheral = *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678");

} // namespace

// The statistics window of a key: found by serial number, its figures as text, its charts scaled and
// coloured from the key, following the key when it swaps its statistics.
class TestKeyStatsView : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<Fob> m_fob;
    std::shared_ptr<QuillmarGo> m_phone;

    KeyEnvironment environment()
    {
        KeyEnvironment result;
        result.clock = &m_clock;
        return result;
    }

    QList<std::shared_ptr<Key>> keys() const { return { m_fob, m_phone }; }

    static QString text(QWidget& view, const char* name)
    {
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The colour whose gradient strokes the series.
    static QColor lineColor(LineChart& chart, const QString& type) { return chart.seriesColor(type); }

    static QValueAxis* verticalAxis(LineChart& chart)
    {
        const QList<QAbstractAxis*> axes = chart.chart()->axes(Qt::Vertical);
        return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.constFirst());
    }

    std::unique_ptr<KalmanFilteredStats> freshStats()
    {
        return std::make_unique<KalmanFilteredStats>(
            std::chrono::seconds(300), QStringList { Statistic::raw, Statistic::kalman }, 0.0, m_clock);
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_shared<AppSettings>(
            nullptr, std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard")));
        m_fob = std::make_shared<Fob>(QStringLiteral("Desk fob"), StatsOwner, StatsFobSerial, StatsDeviceKey, 0.0,
            FirmwareVersion(731), std::nullopt, nullptr, environment());
        m_phone = std::make_shared<QuillmarGo>(QStringLiteral("Ann's phone"), StatsOwner, DevicePlatformType::iPhone,
            StatsPhoneSerial, StatsDeviceKey, StatsPeripheral, nullptr, environment());
    }

    void aSerialNumberNobodyPairedShowsNothing()
    {
        KeyStatsView unknown(SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:61")), keys(), m_settings);
        QVERIFY(!unknown.key());
        QVERIFY(unknown.findChildren<QWidget*>().isEmpty());
        KeyStatsView none(std::nullopt, keys(), m_settings);
        QVERIFY(none.findChildren<QWidget*>().isEmpty());
    }

    void aFobShowsItsDriftAndSignal()
    {
        m_fob->setClockDrift(0.5);
        KeyStatsView view(SerialNumber::fromString(QStringLiteral("0a:1b:2c:3d:4e:5f")), keys(), m_settings);
        QCOMPARE(view.key(), m_fob);
        QCOMPARE(view.windowTitle(), QStringLiteral("Stats for Desk fob"));
        QCOMPARE(text(view, "clockDrift"), QStringLiteral("Clock drift: 0.500s"));
        QCOMPARE(text(view, "rssi"), QStringLiteral("RSSI: -127dbm"));

        auto* drift = view.findChild<FobClockDriftChartView*>();
        QVERIFY(drift);
        // The drift's colour by its size, in the design's shades; the filtered line stays green.
        QCOMPARE(lineColor(*drift->chart(), Statistic::raw), colorOf(ColorName::qmBlueColor));
        QCOMPARE(lineColor(*drift->chart(), Statistic::kalman), colorOf(ColorName::green));
        m_fob->setClockDrift(2.8);
        QCOMPARE(text(view, "clockDrift"), QStringLiteral("Clock drift: 2.800s"));
        QCOMPARE(lineColor(*drift->chart(), Statistic::raw), colorOf(ColorName::orange));
        m_fob->setClockDrift(3.5);
        QCOMPARE(lineColor(*drift->chart(), Statistic::raw), colorOf(ColorName::red));
        QCOMPARE(lineColor(*drift->chart(), Statistic::kalman), colorOf(ColorName::green));
        // A new drift history given to the fob is the one drawn.
        m_fob->setClockDriftStats(freshStats());
        QCOMPARE(drift->chart()->stats(), &m_fob->clockDriftStats());

        // The window keeps its key: dropped by everyone else, it still draws.
        const QPointer<Fob> watched(m_fob.get());
        m_fob.reset();
        QVERIFY(watched);
        watched->setClockDrift(1.0);
        QCOMPARE(text(view, "clockDrift"), QStringLiteral("Clock drift: 1.000s"));
    }

    void aPhoneShowsItsFiguresAndFollowsItsCalibration()
    {
        m_phone->setRoundtripTime(153.42);
        KeyStatsView view(StatsPhoneSerial, keys(), m_settings);
        QCOMPARE(view.windowTitle(), QStringLiteral("Stats for Ann's phone"));
        QCOMPARE(text(view, "currentRssi"), QStringLiteral("Current RSSI: -127dbm"));
        QCOMPARE(text(view, "roundtripTime"), QStringLiteral("Roundtrip Time: 153.420ms"));
        QVERIFY(text(view, "status").startsWith(QStringLiteral("Status: ")));

        auto* signal = view.findChild<RSSIChartView*>();
        QVERIFY(signal);
        QCOMPARE(signal->chart()->stats(), &m_phone->rssiStats());
        // A calibration gives the key new statistics; the chart follows them.
        m_phone->setReferenceRSSI(-45);
        QCOMPARE(signal->chart()->stats(), &m_phone->rssiStats());

        auto* roundtrip = view.findChild<RoundtripChartView*>();
        QVERIFY(roundtrip);
        QCOMPARE(roundtrip->chart()->stats(), &m_phone->roundtripStats());
        // So does the roundtrip chart when the key is given a new history: it draws and scales from it.
        m_phone->setRoundtripStats(freshStats());
        QCOMPARE(roundtrip->chart()->stats(), &m_phone->roundtripStats());
        m_phone->setRoundtripTime(500);
        QVERIFY(verticalAxis(*roundtrip->chart()));
        QCOMPARE(verticalAxis(*roundtrip->chart())->max(), 600.0);
    }

    // The status line changes with every flag its text turns on, not only with the connection state.
    void thePhoneStatusFollowsTheKey()
    {
        KeyStatsView view(StatsPhoneSerial, keys(), m_settings);
        const QString before = text(view, "status");
        m_phone->setIsFrozen(true);
        QCOMPARE(text(view, "status"), QStringLiteral("Status: Frozen"));
        m_phone->setIsFrozen(false);
        QCOMPARE(text(view, "status"), before);
        m_phone->setIsEnabled(false);
        QCOMPARE(text(view, "status"), QStringLiteral("Status: Disabled"));
    }

    // A phone without its own range is judged by the application's: changing it in the settings moves
    // the threshold line, and with it the foot of the scale, at once.
    void theSignalChartFollowsTheApplicationKeyRange()
    {
        m_settings->standardStore()->setValue(SettingsKeys::keyRange, AppSettings::KeyRange::near);
        m_phone->setReferenceRSSI(-60);
        KeyStatsView view(StatsPhoneSerial, keys(), m_settings);
        auto* signal = view.findChild<RSSIChartView*>();
        QVERIFY(signal);
        const auto lowest = [signal] {
            QValueAxis* axis = verticalAxis(*signal->chart());
            return axis ? axis->min() : 0.0;
        };
        QCOMPARE(lowest(), -72.0);
        m_settings->standardStore()->setValue(SettingsKeys::keyRange, AppSettings::KeyRange::far);
        QCOMPARE(lowest(), -78.0);
    }

    // Every line of a key's charts reads on the dark chart panel (3:1 for a graphic), in range and out;
    // the fob's signal line is the design's blue, red out of range.
    void everyChartLineReadsOnThePanel_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("fob in range") << false << true;
        QTest::newRow("fob out of range") << false << false;
        QTest::newRow("phone in range") << true << true;
        QTest::newRow("phone out of range") << true << false;
    }
    void everyChartLineReadsOnThePanel()
    {
        QFETCH(bool, phone);
        QFETCH(bool, inRange);
        if (inRange && phone) {
            m_phone->setReferenceRSSI(-60);
            m_phone->updateRSSI(-40);
        } else if (inRange) {
            const test::SimulatedFob fob(StatsFobSerial, StatsDeviceKey, 731, KeyMode::unlocking, m_clock.now());
            m_fob->handleAdvertisement(fob.manufacturerData(), -55);
        }
        const std::shared_ptr<Key> key = phone ? std::shared_ptr<Key>(m_phone) : std::shared_ptr<Key>(m_fob);
        QCOMPARE(key->inRange(), inRange);
        KeyStatsView view(key->serialNumber(), keys(), m_settings);
        view.resize(800, 800);
        view.show();
        const QColor panel = colorOf(ColorName::mattBlackContainerColor);
        const QList<LineChart*> charts = view.findChildren<LineChart*>();
        QVERIFY(!charts.isEmpty());
        for (LineChart* chart : charts) {
            for (QLineSeries* line : chart->lines()) {
                // A line in a gradient reads at both of its ends; one in the palette's colour, in that.
                const QColor base = chart->seriesColor(line->name());
                const QList<QColor> shades
                    = base.isValid() ? QList<QColor> { base, gradientTopOf(base) } : QList<QColor> { line->color() };
                for (const QColor& shade : shades) {
                    QVERIFY2(contrastRatio(shade, panel) >= 3.0, qPrintable(line->name() + u' ' + shade.name()));
                }
            }
        }
        if (!phone) {
            // The fob's measured line is coloured by its presence; a phone's lines keep the chart's palette.
            LineChart* signal = view.findChild<KalmanFilterRSSIChartView*>()->chart();
            QCOMPARE(lineColor(*signal, Statistic::raw), colorOf(inRange ? ColorName::qmBlueColor : ColorName::red));
        }
    }

    // The charts stroke their lines in a colour's gradient: a climbing line is drawn in its colour at
    // the foot of the plot and brightens towards the top, in the drift chart and the fob's signal chart.
    void theLinesAreDrawnInGradients_data()
    {
        QTest::addColumn<bool>("signal");
        QTest::newRow("clock drift, red") << false;
        QTest::newRow("fob signal, out of range") << true;
    }
    void theLinesAreDrawnInGradients()
    {
        QFETCH(bool, signal);
        m_fob->setClockDrift(3.5);
        // The fob's statistics window, its charts on their dark panels.
        KeyStatsView view(StatsFobSerial, keys(), m_settings);
        view.resize(800, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        LineChart* chart = signal ? view.findChild<KalmanFilterRSSIChartView*>()->chart()
                                  : view.findChild<FobClockDriftChartView*>()->chart();
        QCOMPARE(chart->seriesColor(Statistic::raw), colorOf(ColorName::red));

        // One raw line climbing the whole scale, nothing else.
        const double low = signal ? -97.0 : 0.1;
        const double high = signal ? -28.0 : 2.9;
        QList<Statistic> ramp;
        for (int i = 0; i <= 100; ++i) {
            ramp.append(Statistic(m_clock.now().addSecs(i), low + (high - low) * i / 100, Statistic::raw));
        }
        Stats& stats = signal ? static_cast<Stats&>(m_fob->rssiStats()) : m_fob->clockDriftStats();
        stats.setValues(ramp);
        const auto rawLine = [chart]() -> QLineSeries* {
            for (QLineSeries* series : chart->lines()) {
                if (series->name() == Statistic::raw && series->count() == 101) {
                    return series;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY(rawLine());
        QCoreApplication::processEvents();
        test::saveScreenshot(view, signal ? u"fob-signal-gradient.png"_qs : u"clock-drift-gradient.png"_qs);
        const QImage picture = view.grab().toImage();
        const QRectF plot = chart->chart()->plotArea();
        const QColor base = colorOf(ColorName::red);
        const QColor top = gradientTopOf(base);
        // How far, channel by channel, the line's pixel nearest to the colour the gradient gives at
        // sample `i` lies from that colour.
        const auto missAt = [&](int i) {
            const QPointF position = chart->chart()->mapToPosition(
                QPointF(double(ramp.at(i).date.toMSecsSinceEpoch()), ramp.at(i).value), rawLine());
            const double fromTop = (position.y() - plot.top()) / plot.height();
            const auto mix
                = [fromTop](int upper, int lower) { return int(std::lround(upper + (lower - upper) * fromTop)); };
            const QColor expected(
                mix(top.red(), base.red()), mix(top.green(), base.green()), mix(top.blue(), base.blue()));
            const QPoint at = chart->mapTo(&view, chart->mapFromScene(chart->chart()->mapToScene(position)));
            int best = 255;
            for (int dx = -3; dx <= 3; ++dx) {
                for (int dy = -3; dy <= 3; ++dy) {
                    const QColor pixel = picture.pixelColor(at + QPoint(dx, dy));
                    best = std::min(best,
                        std::max({ std::abs(pixel.red() - expected.red()), std::abs(pixel.green() - expected.green()),
                            std::abs(pixel.blue() - expected.blue()) }));
                }
            }
            return best;
        };
        // The legend names the line in its colour.
        QCOMPARE(chart->chart()->legend()->markers(rawLine()).constFirst()->brush().color(), base);
        for (const int i : { 5, 50, 95 }) {
            QVERIFY2(missAt(i) <= 16, qPrintable(QStringLiteral("sample %1 misses by %2").arg(i).arg(missAt(i))));
        }
    }

    // The hover label names the nearest sample's value, and never a seed sample's.
    void theHoverMarkerNamesTheNearestSample()
    {
        Stats stats(std::chrono::seconds(300), { Statistic::raw }, -100, m_clock);
        LineChart chart(QStringLiteral("RSSI"), Qt::green, QStringLiteral("dBm"), &stats);
        chart.resize(600, 400);
        chart.show();
        chart.setSelectedDate(stats.values().constFirst().date);
        QVERIFY(!chart.markerVisible());
        m_clock.advance(std::chrono::seconds(1));
        stats.append(Statistic(m_clock.now(), -61.7, Statistic::raw));
        chart.setSelectedDate(m_clock.now().addMSecs(100));
        QVERIFY(chart.markerVisible());
        QCOMPARE(chart.annotation(), QStringLiteral("-61dBm"));
        chart.setSelectedDate(std::nullopt);
        QVERIFY(!chart.markerVisible());
    }

    // The pointer picks the sample: over the plot the nearest sample's value shows, off the plot
    // nothing does.
    void thePointerPicksTheSampleUnderIt()
    {
        Stats stats(std::chrono::seconds(300), { Statistic::raw }, -100, m_clock);
        m_clock.advance(std::chrono::seconds(150));
        const QDateTime hovered = m_clock.now();
        stats.append(Statistic(hovered, -61.7, Statistic::raw));
        m_clock.advance(std::chrono::seconds(20));
        stats.append(Statistic(m_clock.now(), -80, Statistic::raw));
        LineChart chart(QStringLiteral("RSSI"), Qt::green, QStringLiteral("dBm"), &stats);
        chart.setYRange({ -100, -25 });
        chart.resize(600, 400);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));

        const QPointF sample(double(hovered.toMSecsSinceEpoch()), -61.7);
        const QPointF inChart = chart.chart()->mapToPosition(sample, chart.lines().constFirst());
        const QPoint at = chart.mapFromScene(chart.chart()->mapToScene(inChart));
        QTest::mouseMove(chart.viewport(), at);
        QTRY_VERIFY(chart.markerVisible());
        QCOMPARE(chart.annotation(), QStringLiteral("-61dBm"));
        QVERIFY(chart.selectedDate());
        QVERIFY(qAbs(chart.selectedDate()->msecsTo(hovered)) < 5000);

        QTest::mouseMove(chart.viewport(), QPoint(1, 1));
        QTRY_VERIFY(!chart.selectedDate());
        QVERIFY(!chart.markerVisible());
    }
};

QTEST_MAIN(TestKeyStatsView)
#include "TestKeyStatsView.moc"
