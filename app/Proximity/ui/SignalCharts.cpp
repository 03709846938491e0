#include "app/Proximity/ui/SignalCharts.h"

#include <QLayout>

#include "app/Proximity/SignalChartRules.h"
#include "app/Proximity/ui/LineChart.h"
#include "core/DesignKit/ColorName.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

// The design's own shades, which read on the dark chart panel where the pure primaries (blue above all)
// do not.
QColor rangeColor(const Key& key, ColorName inRange)
{
    return colorOf(key.inRange() ? inRange : ColorName::red);
}

} // namespace

RoundtripChartView::RoundtripChartView(std::shared_ptr<QuillmarGo> key, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_chart(new LineChart(tr("Duration"), colorOf(ColorName::qmBlueColor), QStringLiteral("ms"), nullptr))
{
    setObjectName(QStringLiteral("roundtripChart"));
    m_chart->setYTitle(QStringLiteral("ms"));
    stackChartOverCaption(this, m_chart, tr("Roundtrip Time (ms)"));
    connect(m_key.get(), &QuillmarGo::roundtripStatsChanged, this, &RoundtripChartView::rebind);
    rebind();
}

void RoundtripChartView::rebind()
{
    m_chart->setStats(&m_key->roundtripStats());
    connect(&m_key->roundtripStats(), &Stats::valuesChanged, this, &RoundtripChartView::refresh, Qt::UniqueConnection);
    refresh();
}

void RoundtripChartView::refresh()
{
    m_chart->setYRange(SignalChartRules::roundtripRange(m_key->roundtripStats().values()));
}

RSSIChartView::RSSIChartView(std::shared_ptr<Key> key, std::shared_ptr<AppSettings> settings, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_settings(std::move(settings))
    , m_chart(new LineChart(tr("RSSI"), colorOf(ColorName::green), QStringLiteral("dBm"), nullptr))
{
    setObjectName(QStringLiteral("rssiChart"));
    m_chart->setYTitle(QStringLiteral("dBm"));
    stackChartOverCaption(this, m_chart, tr("RSSI (dBm)"));
    connect(m_key.get(), &Key::rssiStatsChanged, this, &RSSIChartView::rebind);
    connect(m_key.get(), &Key::inRangeChanged, this, &RSSIChartView::refresh);
    if (auto* phone = qobject_cast<QuillmarGo*>(m_key.get())) {
        connect(phone, &QuillmarGo::customKeyRangeChanged, this, &RSSIChartView::refresh);
        connect(phone, &QuillmarGo::referenceRSSIChanged, this, &RSSIChartView::refresh);
    }
    // The threshold line of a key without its own range stands where the application's range puts it.
    platform::connectSetting(
        *m_settings->standardStore(), SettingsKeys::keyRange, this, [this](AppSettings::KeyRange) { refresh(); });
    rebind();
}

void RSSIChartView::rebind()
{
    // A key swaps its statistics when its reference changes; the chart follows the new ones.
    m_chart->setStats(&m_key->rssiStats());
    connect(&m_key->rssiStats(), &Stats::valuesChanged, this, &RSSIChartView::refresh, Qt::UniqueConnection);
    refresh();
}

void RSSIChartView::refresh()
{
    m_chart->setColor(rangeColor(*m_key, ColorName::green));
    const double threshold = SignalChartRules::rssiThreshold(*m_key, m_settings->RSSIThreshold());
    const auto* phone = qobject_cast<const QuillmarGo*>(m_key.get());
    const std::optional<double> reference = phone ? phone->referenceRSSI() : std::nullopt;
    const SignalChartRules::RSSIScale scale
        = SignalChartRules::rssiScale(m_key->rssiStats().values(), threshold, reference);
    m_chart->setYRange(scale.range);
    m_chart->setYMarks(scale.marks,
        scale.marksThresholdAndReference ? QList<double> { scale.marks.at(1), scale.marks.at(2) } : QList<double> {});
}

KalmanFilterRSSIChartView::KalmanFilterRSSIChartView(std::shared_ptr<Key> key, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_chart(new LineChart(tr("RSSI"), colorOf(ColorName::qmBlueColor), QStringLiteral("dBm"), &m_key->rssiStats()))
{
    setObjectName(QStringLiteral("fobRssiChart"));
    m_chart->setYTitle(QStringLiteral("dBm"));
    m_chart->setYRange(SignalChartRules::FobRSSIRange);
    m_chart->setYMarks(SignalChartRules::FobRSSIMarks);
    m_chart->setSeriesGradient(Statistic::kalman, colorOf(ColorName::green));
    m_chart->setSeriesGradient(Statistic::aema, colorOf(ColorName::orange));
    stackChartOverCaption(this, m_chart, tr("RSSI (dBm)"));
    layout()->setContentsMargins(layout()->contentsMargins() + QMargins(0, 0, 0, 20));
    connect(m_key.get(), &Key::rssiStatsChanged, this, [this] { m_chart->setStats(&m_key->rssiStats()); });
    connect(m_key.get(), &Key::inRangeChanged, this, &KalmanFilterRSSIChartView::refresh);
    refresh();
}

void KalmanFilterRSSIChartView::refresh()
{
    const QColor color = rangeColor(*m_key, ColorName::qmBlueColor);
    m_chart->setColor(color);
    m_chart->setSeriesGradient(Statistic::raw, color);
}

} // namespace quillmar
