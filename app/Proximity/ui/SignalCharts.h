#pragma once

#include <memory>

#include <QWidget>

namespace quillmar {

class AppSettings;
class Key;
class LineChart;
class QuillmarGo;

// A phone key's command round-trip times, 0 to a fifth above the slowest.
class RoundtripChartView : public QWidget {
    Q_OBJECT

public:
    explicit RoundtripChartView(std::shared_ptr<QuillmarGo> key, QWidget* parent = nullptr);
    LineChart* chart() const { return m_chart; }

private:
    void rebind();
    void refresh();

    std::shared_ptr<QuillmarGo> m_key;
    LineChart* m_chart;
};

// A key's signal strength scaled to its samples, with the phone's nearness level and calibrated
// reference marked; green while the key is in range, red otherwise.
class RSSIChartView : public QWidget {
    Q_OBJECT

public:
    RSSIChartView(std::shared_ptr<Key> key, std::shared_ptr<AppSettings> settings, QWidget* parent = nullptr);
    LineChart* chart() const { return m_chart; }

private:
    void rebind();
    void refresh();

    std::shared_ptr<Key> m_key;
    std::shared_ptr<AppSettings> m_settings;
    LineChart* m_chart;
};

// A fob's signal strength on the fixed scale of the calibration bands, its three series named.
class KalmanFilterRSSIChartView : public QWidget {
    Q_OBJECT

public:
    explicit KalmanFilterRSSIChartView(std::shared_ptr<Key> key, QWidget* parent = nullptr);
    LineChart* chart() const { return m_chart; }

private:
    void refresh();

    std::shared_ptr<Key> m_key;
    LineChart* m_chart;
};

} // namespace quillmar
