#pragma once

#include <functional>

#include <QJsonValue>
#include <QWidget>

class QLabel;

namespace quillmar::safari {

class QMBatteryBar;
class QMEmptyButton;

// One paired key's tile: its name, whether it is near, its battery as a percentage and a gauge, and a
// button that opens the key's settings in the application.
class QMKeyInfoViewController : public QWidget {
    Q_OBJECT

public:
    static constexpr int TileWidth = 100;
    static constexpr int TileHeight = 120;

    explicit QMKeyInfoViewController(std::function<void(const QString&)> openApp, QWidget* parent = nullptr);

    void show(const QJsonValue& entry);
    void setRangeColors(bool inRange);

    QLabel* keyNameLabel() const { return m_keyNameLabel; }
    QLabel* rangeLabel() const { return m_rangeLabel; }
    QLabel* batteryPercentLabel() const { return m_batteryPercentLabel; }
    QMBatteryBar* progressBar2() const { return m_progressBar2; }
    QMEmptyButton* settingsButton() const { return m_settingsButton; }

private:
    std::function<void(const QString&)> m_openApp;
    QLabel* m_keyNameLabel;
    QLabel* m_rangeLabel;
    QLabel* m_batteryPercentLabel;
    QMBatteryBar* m_progressBar2;
    QMEmptyButton* m_settingsButton;
    QString m_keyUID;
};

} // namespace quillmar::safari
