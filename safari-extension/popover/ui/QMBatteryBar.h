#pragma once

#include <QPointer>
#include <QWidget>

#include "safari-extension/popover/KeyPages.h"

#include <QTimer>

namespace quillmar::safari {

// A key's battery gauge: a framed level with a terminal nub, coloured by range and level; while the key
// is near and charging the level runs up and round again.
class QMBatteryBar : public QWidget {
    Q_OBJECT

public:
    explicit QMBatteryBar(QWidget* parent = nullptr);
    ~QMBatteryBar() override;

    void batteryStateWithProgress(float progress, bool inRange, bool charging);

    const BatteryGauge& state() const { return m_state; }
    float chargingProgress() const { return m_chargingProgress; }
    bool isAnimating() const { return m_chargingInterval != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startCharging();

    BatteryGauge m_state;
    QPointer<QTimer> m_chargingInterval;
    bool m_startQueued = false;
    float m_chargingProgress = 0;
};

} // namespace quillmar::safari
