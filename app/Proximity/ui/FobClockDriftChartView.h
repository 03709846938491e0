#pragma once

#include <memory>

#include <QWidget>

namespace quillmar {

class Fob;
class LineChart;

// How far a fob's clock has drifted from this computer's over the last minutes, raw and filtered; the
// raw line turns orange above 2.5 s and red above 3 s.
class FobClockDriftChartView : public QWidget {
    Q_OBJECT

public:
    explicit FobClockDriftChartView(std::shared_ptr<Fob> fob, QWidget* parent = nullptr);
    LineChart* chart() const { return m_chart; }

private:
    void refresh();

    std::shared_ptr<Fob> m_fob;
    LineChart* m_chart;
};

} // namespace quillmar
