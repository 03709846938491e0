#include "app/Proximity/ui/LineChart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ColorGradient.h"
#include "core/KeyDevices/Stats.h"

namespace quillmar {

namespace {

// Whether this display can give an OpenGL context; the charts draw their data lines with it if so.
bool openGLAvailable()
{
    static const bool available = [] {
        QOpenGLContext context;
        return context.create();
    }();
    return available;
}

} // namespace

LineChart::LineChart(QString label, QColor color, QString unit, Stats* stats, QWidget* parent)
    : QChartView(parent)
    , m_label(std::move(label))
    , m_color(std::move(color))
    , m_unit(std::move(unit))
    , m_x(new QDateTimeAxis())
    , m_y(new QValueAxis())
    , m_marker(new QScatterSeries())
{
    setObjectName(QStringLiteral("lineChart"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    // The panel behind the chart gives the colour; the chart's own light text needs it dark.
    setBackgroundBrush(Qt::NoBrush);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent;"));
    auto* chart = new QChart();
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_x->setFormat(QStringLiteral("HH:mm:ss"));
    m_x->setTitleText(tr("Time"));
    m_y->setTitleText(m_label);
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignLeft);
    m_marker->setMarkerSize(8);
    chart->addSeries(m_marker);
    m_marker->attachAxis(m_x);
    m_marker->attachAxis(m_y);
    // The marker is not a series of the data: no legend entry.
    chart->legend()->markers(m_marker).constFirst()->setVisible(false);
    // The view came with a chart of its own, which it lets go of but never frees when given this one.
    QChart* placeholder = QChartView::chart();
    setChart(chart);
    delete placeholder;
    m_markerText = new QGraphicsSimpleTextItem(chart);
    QFont small = m_markerText->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_markerText->setFont(small);
    m_markerText->setBrush(palette().color(QPalette::PlaceholderText));
    // The gradients span the plot area, which moves and grows with the window and the axis labels.
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        for (QLineSeries* line : std::as_const(m_lines)) {
            applyGradient(line);
        }
    });
    setColor(m_color);
    setStats(stats);
}

void LineChart::setStats(Stats* stats)
{
    disconnect(m_statsConnection);
    m_stats = stats;
    if (stats) {
        m_statsConnection = connect(stats, &Stats::valuesChanged, this, &LineChart::scheduleRefresh);
    }
    refresh();
}

void LineChart::setColor(const QColor& color)
{
    m_color = color;
    QColor faint = color;
    // Barely there, as a hover mark over a dense line should be; its label carries the value.
    faint.setAlphaF(0.01);
    m_marker->setColor(faint);
    m_marker->setBorderColor(faint);
}

void LineChart::setSeriesGradient(const QString& type, const QColor& color)
{
    m_seriesColors.insert(type, color);
    if (QLineSeries* line = m_lines.value(type)) {
        applyGradient(line);
    }
}

void LineChart::setDefaultGradient(const QColor& color)
{
    m_defaultColor = color;
    for (QLineSeries* line : std::as_const(m_lines)) {
        applyGradient(line);
    }
}

QColor LineChart::seriesColor(const QString& type) const
{
    return m_seriesColors.value(type, m_defaultColor);
}

void LineChart::applyGradient(QLineSeries* line)
{
    const QColor color = seriesColor(line->name());
    if (!color.isValid()) {
        return;
    }
    // A line's points stand in the plot area's own coordinates, its top at 0: the gradient runs from
    // the top of the plot to its foot whatever the line's own extent.
    const qreal height = qMax<qreal>(1, chart()->plotArea().height());
    QPen pen = line->pen();
    pen.setBrush(gradientOf(color, QPointF(0, 0), QPointF(0, height)));
    line->setPen(pen);
    line->setUseOpenGL(false);
    // The legend takes a line's colour from its pen, which a gradient leaves black: it is given the colour.
    for (QLegendMarker* marker : chart()->legend()->markers(line)) {
        marker->setBrush(color);
        marker->setPen(QPen(color));
    }
}

void LineChart::setYTitle(const QString& title)
{
    m_y->setTitleText(title);
}

void LineChart::setYRange(SignalChartRules::Range range)
{
    // Every change of the scale redraws each line whole; most readings leave it as it was.
    if (m_y->min() != range.lower || m_y->max() != range.upper) {
        m_y->setRange(range.lower, range.upper);
        refreshMarker();
    }
}

void LineChart::setYMarks(const QList<double>& marks, const QList<double>& highlighted)
{
    if (m_marks == std::pair { marks, highlighted }) {
        return;
    }
    m_marks = { marks, highlighted };
    auto* categories = qobject_cast<QCategoryAxis*>(m_y);
    if (!categories) {
        // Marks at given values need an axis of categories; it takes the place of the plain one.
        categories = new QCategoryAxis();
        categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        categories->setTitleText(m_y->titleText());
        categories->setRange(m_y->min(), m_y->max());
        chart()->removeAxis(m_y);
        delete m_y;
        m_y = categories;
        chart()->addAxis(m_y, Qt::AlignLeft);
        for (QAbstractSeries* series : chart()->series()) {
            series->attachAxis(m_y);
        }
    }
    for (const QString& label : categories->categoriesLabels()) {
        categories->remove(label);
    }
    QList<double> sorted = marks;
    std::sort(sorted.begin(), sorted.end());
    for (double mark : sorted) {
        const QString label = QString::number(mark);
        if (!categories->categoriesLabels().contains(label)) {
            categories->append(label, mark);
        }
    }
    for (QLineSeries* line : std::as_const(m_markLines)) {
        chart()->removeSeries(line);
        delete line;
    }
    m_markLines.clear();
    for (double mark : highlighted) {
        auto* line = new QLineSeries();
        line->setName(QString());
        const QColor red = colorOf(Tint { ColorName::red, 0.5 });
        line->setPen(QPen(red, 1));
        line->setProperty("mark", mark);
        line->replace({ QPointF(double(m_x->min().toMSecsSinceEpoch()), mark),
            QPointF(double(m_x->max().toMSecsSinceEpoch()), mark) });
        chart()->addSeries(line);
        line->attachAxis(m_x);
        line->attachAxis(m_y);
        chart()->legend()->markers(line).constFirst()->setVisible(false);
        m_markLines.append(line);
    }
    refreshMarker();
}

QList<QLineSeries*> LineChart::lines() const
{
    return m_lines.values();
}

QLineSeries* LineChart::lineFor(const QString& type)
{
    if (QLineSeries* line = m_lines.value(type)) {
        return line;
    }
    auto* line = new QLineSeries();
    line->setName(type);
    // Stroked in software, a line of thousands of points costs milliseconds at every new sample; the
    // OpenGL path draws one flat colour, though, so a line in a gradient is stroked in software.
    line->setUseOpenGL(openGLAvailable());
    chart()->addSeries(line);
    line->attachAxis(m_x);
    line->attachAxis(m_y);
    applyGradient(line);
    m_lines.insert(type, line);
    return line;
}

void LineChart::scheduleRefresh()
{
    if (m_refreshScheduled) {
        return;
    }
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, &LineChart::refresh, Qt::QueuedConnection);
}

void LineChart::refresh()
{
    m_refreshScheduled = false;
    // A handful of series: a list searched from the last one used beats hashing each sample's type.
    QList<std::pair<QString, QList<QPointF>>> points;
    qsizetype current = -1;
    QDateTime first;
    QDateTime last;
    if (m_stats) {
        for (const Statistic& statistic : m_stats->values()) {
            if (current < 0 || points.at(current).first != statistic.type) {
                current = std::find_if(points.cbegin(), points.cend(), [&statistic](const auto& series) {
                    return series.first == statistic.type;
                }) - points.cbegin();
                if (current == points.size()) {
                    points.append({ statistic.type, {} });
                    points.last().second.reserve(m_stats->values().size());
                }
            }
            points[current].second.append(QPointF(double(statistic.date.toMSecsSinceEpoch()), statistic.value));
            if (!first.isValid() || statistic.date < first) {
                first = statistic.date;
            }
            if (!last.isValid() || statistic.date > last) {
                last = statistic.date;
            }
        }
    }
    for (const auto& [type, series] : std::as_const(points)) {
        lineFor(type)->replace(series);
    }
    for (auto line = m_lines.cbegin(); line != m_lines.cend(); ++line) {
        const bool plotted = std::any_of(
            points.cbegin(), points.cend(), [&line](const auto& series) { return series.first == line.key(); });
        if (!plotted) {
            line.value()->clear();
        }
    }
    if (first.isValid()) {
        // The x axis follows the data in steps of ten seconds: a new reading moves it only now and then,
        // and every move redraws each line whole.
        constexpr qint64 Step = 10'000;
        const qint64 from = first.toMSecsSinceEpoch() / Step * Step;
        const qint64 to = (last.toMSecsSinceEpoch() / Step + 1) * Step;
        if (m_x->min().toMSecsSinceEpoch() != from || m_x->max().toMSecsSinceEpoch() != to) {
            m_x->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
            for (QLineSeries* line : std::as_const(m_markLines)) {
                const double mark = line->property("mark").toDouble();
                line->replace({ QPointF(double(from), mark), QPointF(double(to), mark) });
            }
        }
    }
    refreshMarker();
}

void LineChart::setSelectedDate(std::optional<QDateTime> date)
{
    m_selectedDate = std::move(date);
    refreshMarker();
}

void LineChart::refreshMarker()
{
    m_annotation.clear();
    m_markerVisible = false;
    std::optional<qsizetype> nearest;
    if (m_stats && m_selectedDate) {
        nearest = SignalChartRules::nearestStatistic(m_stats->values(), *m_selectedDate);
    }
    if (!nearest) {
        m_marker->clear();
        m_markerText->hide();
        return;
    }
    const Statistic& sample = m_stats->values().at(*nearest);
    m_annotation = SignalChartRules::annotationText(sample.value, m_unit);
    m_markerVisible = SignalChartRules::showsMarker(sample.value, m_stats->initialValue()) && !m_annotation.isEmpty();
    const QPointF point(double(sample.date.toMSecsSinceEpoch()), sample.value);
    m_marker->replace({ point });
    m_marker->setVisible(m_markerVisible);
    m_markerText->setText(m_annotation);
    m_markerText->setVisible(m_markerVisible);
    const QPointF at = chart()->mapToPosition(point, m_marker);
    const qreal width = m_markerText->boundingRect().width();
    qreal left = at.x() - width / 2;
    switch (SignalChartRules::annotationAlignment(m_stats->values(), sample.date)) {
    case SignalChartRules::AnnotationAlignment::leading:
        left = at.x();
        break;
    case SignalChartRules::AnnotationAlignment::trailing:
        left = at.x() - width;
        break;
    case SignalChartRules::AnnotationAlignment::centre:
        break;
    }
    m_markerText->setPos(left, at.y() - m_markerText->boundingRect().height() - 4);
}

void LineChart::mouseMoveEvent(QMouseEvent* event)
{
    QChartView::mouseMoveEvent(event);
    const QPointF scene = mapToScene(event->position().toPoint());
    if (!chart()->plotArea().contains(chart()->mapFromScene(scene))) {
        setSelectedDate(std::nullopt);
        return;
    }
    const QPointF value = chart()->mapToValue(chart()->mapFromScene(scene), m_marker);
    setSelectedDate(QDateTime::fromMSecsSinceEpoch(qint64(value.x())));
}

void LineChart::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    setSelectedDate(std::nullopt);
}

void LineChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    refreshMarker();
}

void stackChartOverCaption(QWidget* panel, LineChart* chart, const QString& caption)
{
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(chart, 1);
    auto* label = new QLabel(caption);
    label->setObjectName(QStringLiteral("chartCaption"));
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
}

} // namespace quillmar
