#include "app/Proximity/ui/FobClockDriftChartView.h"

#include "app/Proximity/SignalChartRules.h"
#include "app/Proximity/ui/LineChart.h"
#include "core/DesignKit/ColorName.h"
#include "core/KeyDevices/Fob.h"

namespace quillmar {

namespace {

// The design's own shades of red, orange, blue and green, which read on the dark chart panel.
QColor driftColor(double drift)
{
    switch (SignalChartRules::clockDriftColor(drift)) {
    case SignalChartRules::DriftColor::red:
        return colorOf(ColorName::red);
    case SignalChartRules::DriftColor::orange:
        return colorOf(ColorName::orange);
    case SignalChartRules::DriftColor::blue:
        break;
    }
    return colorOf(ColorName::qmBlueColor);
}

} // namespace

FobClockDriftChartView::FobClockDriftChartView(std::shared_ptr<Fob> fob, QWidget* parent)
    : QWidget(parent)
    , m_fob(std::move(fob))
    , m_chart(new LineChart(
          tr("Clock Drift"), driftColor(m_fob->clockDrift()), QStringLiteral("sec"), &m_fob->clockDriftStats()))
{
    setObjectName(QStringLiteral("clockDriftChart"));
    m_chart->setYTitle(QStringLiteral("sec"));
    // Any series besides these two would be drawn in red's gradient.
    m_chart->setDefaultGradient(colorOf(ColorName::red));
    m_chart->setSeriesGradient(Statistic::kalman, colorOf(ColorName::green));
    stackChartOverCaption(this, m_chart, tr("Clock Drift (second)"));
    // Fresh statistics come when the fob's date offset changes.
    connect(m_fob.get(), &Fob::clockDriftStatsChanged, this, [this] {
        m_chart->setStats(&m_fob->clockDriftStats());
        connect(&m_fob->clockDriftStats(), &Stats::valuesChanged, this, &FobClockDriftChartView::refresh,
            Qt::UniqueConnection);
        refresh();
    });
    connect(&m_fob->clockDriftStats(), &Stats::valuesChanged, this, &FobClockDriftChartView::refresh);
    refresh();
}

void FobClockDriftChartView::refresh()
{
    const QColor color = driftColor(m_fob->clockDrift());
    m_chart->setColor(color);
    m_chart->setSeriesGradient(Statistic::raw, color);
    m_chart->setYRange(SignalChartRules::clockDriftRange(m_fob->clockDriftStats().values()));
}

} // namespace quillmar
