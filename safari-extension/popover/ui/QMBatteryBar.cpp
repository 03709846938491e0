#include "safari-extension/popover/ui/QMBatteryBar.h"

#include <QPainter>
#include <QTimer>

namespace quillmar::safari {

QMBatteryBar::QMBatteryBar(QWidget* parent)
    : QWidget(parent)
{
    m_state.progress = 0;
}

QMBatteryBar::~QMBatteryBar()
{
    delete m_chargingInterval;
}

void QMBatteryBar::batteryStateWithProgress(float progress, bool inRange, bool charging)
{
    const bool animate = inRange && charging;
    if (animate && !m_chargingInterval && !m_startQueued) {
        // One start at a time: a second state set before the first start ran adds none.
        m_startQueued = true;
        QMetaObject::invokeMethod(this, &QMBatteryBar::startCharging, Qt::QueuedConnection);
    } else if (!animate) {
        m_startQueued = false;
        delete m_chargingInterval;
    }
    m_state = BatteryGauge::make(progress, inRange, charging);
    update();
}

void QMBatteryBar::startCharging()
{
    if (!m_startQueued) {
        return;
    }
    m_startQueued = false;
    m_chargingInterval = new QTimer(this);
    connect(m_chargingInterval, &QTimer::timeout, this, [this] {
        m_chargingProgress += 0.01f;
        if (m_chargingProgress >= 1.0f) {
            m_chargingProgress = 0;
        }
        update();
    });
    m_chargingInterval->start(40);
}

void QMBatteryBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const QRectF frame(bounds.x(), bounds.y(), bounds.width() - 4, bounds.height());
    painter.fillRect(frame, m_state.borderColor());
    const QRectF inner = frame.adjusted(2, 2, -2, -2);
    painter.fillRect(inner, Qt::white);
    const float level = m_chargingInterval ? m_chargingProgress : m_state.progress;
    painter.fillRect(
        QRectF(inner.x(), inner.y(), inner.width() * double(level), inner.height()), m_state.batteryColor());
    painter.fillRect(
        QRectF(bounds.x() + bounds.width() - 4, bounds.y() + 0.3 * bounds.height(), 2, 0.4 * bounds.height()),
        m_state.borderColor());
}

} // namespace quillmar::safari
