#include "app/Proximity/ui/KeyStatsView.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Proximity/ui/FobClockDriftChartView.h"
#include "app/Proximity/SignalChartRules.h"
#include "app/Proximity/ui/SignalCharts.h"
#include "core/DesignKit/ColorName.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/KeyDevices/Stats.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

namespace {

QLabel* figure(const char* objectName)
{
    auto* label = new QLabel();
    label->setObjectName(QString::fromLatin1(objectName));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A chart on the dark container colour, in a frame with rounded corners.
QWidget* panel(QWidget* chart, int cornerRadius)
{
    auto* frame = new QFrame();
    frame->setObjectName(QStringLiteral("chartPanel"));
    frame->setStyleSheet(QStringLiteral("QFrame#chartPanel { background: %1; border-radius: %2px; }")
                             .arg(colorOf(ColorName::mattBlackContainerColor).name())
                             .arg(cornerRadius));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(chart);
    return frame;
}

} // namespace

KeyStatsView::KeyStatsView(const std::optional<SerialNumber>& keyId, const QList<std::shared_ptr<Key>>& allKeys,
    std::shared_ptr<AppSettings> settings, QWidget* parent)
    : QWidget(parent)
    , m_key(SignalChartRules::findKey(allKeys, keyId))
{
    setObjectName(QStringLiteral("keyStats"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = nullptr;
    if (const auto fob = std::dynamic_pointer_cast<Fob>(m_key)) {
        content = new FobStatsView(fob);
    } else if (const auto phone = std::dynamic_pointer_cast<QuillmarGo>(m_key)) {
        content = new QuillmarGoStatsView(phone, std::move(settings));
    }
    if (content) {
        layout->addWidget(content);
        // The window is titled after the key, also once it is renamed.
        setWindowTitle(content->windowTitle());
        connect(content, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    }
}

QuillmarGoStatsView::QuillmarGoStatsView(
    std::shared_ptr<QuillmarGo> key, std::shared_ptr<AppSettings> settings, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_status(figure("status"))
    , m_rssi(figure("currentRssi"))
    , m_roundtrip(figure("roundtripTime"))
{
    setObjectName(QStringLiteral("quillmarGoStats"));
    auto* layout = new QVBoxLayout(this);
    auto* figures = new QVBoxLayout();
    figures->setContentsMargins(20, 0, 20, 0);
    figures->addWidget(m_status);
    figures->addWidget(m_rssi);
    figures->addWidget(m_roundtrip);
    layout->addLayout(figures);
    layout->addWidget(panel(new RSSIChartView(m_key, std::move(settings)), 20), 1);
    auto* roundtrip = panel(new RoundtripChartView(m_key), 20);
    roundtrip->setFixedHeight(300);
    layout->addWidget(roundtrip);
    // The status text also turns on the key's frozen flag, its range and its peripheral: the same
    // changes the key screens' status texts follow.
    KeyChanges::onKeyChanged(*m_key, this, [this] { refresh(); });
    connect(m_key.get(), &Key::rssiChanged, this, &QuillmarGoStatsView::refresh);
    connect(m_key.get(), &QuillmarGo::roundtripTimeChanged, this, &QuillmarGoStatsView::refresh);
    refresh();
}

void QuillmarGoStatsView::refresh()
{
    setWindowTitle(tr("Stats for ") + m_key->name());
    m_status->setText(tr("Status: ") + m_key->statusLabel());
    m_rssi->setText(SignalChartRules::currentRSSIText(m_key->rssi()));
    m_roundtrip->setText(SignalChartRules::roundtripTimeText(m_key->roundtripTime()));
}

FobStatsView::FobStatsView(std::shared_ptr<Fob> fob, QWidget* parent)
    : QWidget(parent)
    , m_fob(std::move(fob))
    , m_drift(figure("clockDrift"))
    , m_rssi(figure("rssi"))
{
    setObjectName(QStringLiteral("fobStats"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_drift);
    layout->addWidget(m_rssi);
    auto* drift = panel(new FobClockDriftChartView(m_fob), 20);
    layout->addWidget(drift, 1);
    layout->addSpacing(10);
    layout->addWidget(panel(new KalmanFilterRSSIChartView(m_fob), 10), 1);
    connect(m_fob.get(), &Key::nameChanged, this, &FobStatsView::refresh);
    connect(m_fob.get(), &Key::rssiChanged, this, &FobStatsView::refresh);
    // The drift is read with each new sample of it.
    connect(&m_fob->clockDriftStats(), &Stats::valuesChanged, this, &FobStatsView::refresh);
    connect(m_fob.get(), &Fob::clockDriftStatsChanged, this, [this] {
        connect(&m_fob->clockDriftStats(), &Stats::valuesChanged, this, &FobStatsView::refresh, Qt::UniqueConnection);
        refresh();
    });
    refresh();
}

void FobStatsView::refresh()
{
    setWindowTitle(tr("Stats for ") + m_fob->name());
    m_drift->setText(SignalChartRules::clockDriftText(m_fob->clockDrift()));
    m_rssi->setText(SignalChartRules::rssiText(m_fob->rssi()));
}

} // namespace quillmar
