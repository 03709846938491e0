#pragma once

#include <optional>
#include <utility>

#include <QChartView>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPointer>

#include "app/Proximity/SignalChartRules.h"
#include "core/KeyDevices/Stats.h"

class QDateTimeAxis;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace quillmar {

// Every sample of a `Stats` against time, one line per series ("raw", "Kalman", "AEMA"), and under the
// pointer the nearest sample's value with its unit. Redraws whenever the samples change.
class LineChart : public QChartView {
    Q_OBJECT

public:
    LineChart(QString label, QColor color, QString unit, Stats* stats, QWidget* parent = nullptr);

    // Follows another statistics object (a key that swapped its own); null shows nothing.
    void setStats(Stats* stats);
    Stats* stats() const { return m_stats; }
    void setColor(const QColor& color);
    // A series stroked in the standard gradient of a fixed colour rather than in the chart's palette.
    void setSeriesGradient(const QString& type, const QColor& color);
    // The gradient of the series that have none of their own; without it they take the palette.
    void setDefaultGradient(const QColor& color);
    // The colour whose gradient strokes `type`; invalid where the palette's colour does.
    QColor seriesColor(const QString& type) const;
    void setYTitle(const QString& title);
    void setYRange(SignalChartRules::Range range);
    // Labelled marks at these values; `highlighted` ones get a red line across the chart.
    void setYMarks(const QList<double>& marks, const QList<double>& highlighted = {});

    std::optional<QDateTime> selectedDate() const { return m_selectedDate; }
    void setSelectedDate(std::optional<QDateTime> date);
    // What the hover marker shows: its text, and whether it shows at all.
    QString annotation() const { return m_annotation; }
    bool markerVisible() const { return m_markerVisible; }
    // The series drawn, by type, with their points (tests and the benchmark read them).
    QList<QLineSeries*> lines() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A reading adds several samples, each announced: the chart redraws once, when they are all in.
    void scheduleRefresh();
    void refresh();
    void refreshMarker();
    QLineSeries* lineFor(const QString& type);
    void applyGradient(QLineSeries* line);

    QString m_label;
    QColor m_color;
    QString m_unit;
    QPointer<Stats> m_stats;
    QDateTimeAxis* m_x;
    QValueAxis* m_y;
    QHash<QString, QLineSeries*> m_lines;
    QHash<QString, QColor> m_seriesColors;
    QColor m_defaultColor;
    QList<QLineSeries*> m_markLines;
    // The marks last set and which of them are drawn red.
    std::pair<QList<double>, QList<double>> m_marks;
    QScatterSeries* m_marker;
    QGraphicsSimpleTextItem* m_markerText;
    std::optional<QDateTime> m_selectedDate;
    QString m_annotation;
    bool m_markerVisible = false;
    bool m_refreshScheduled = false;
    QMetaObject::Connection m_statsConnection;
};

// Lays `chart` out over its caption in `panel`, as every signal panel shows it.
void stackChartOverCaption(QWidget* panel, LineChart* chart, const QString& caption);

} // namespace quillmar
