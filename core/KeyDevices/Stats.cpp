#include "core/KeyDevices/Stats.h"

#include <cmath>
#include <limits>

namespace quillmar {

namespace {

// The same span in milliseconds, fractions kept.
double milliseconds(std::chrono::duration<double> span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

} // namespace

Stats::Stats(Duration duration, const QStringList& types, double initialValue, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_initialValue(initialValue)
    , m_duration(duration)
    , m_latestValue(initialValue)
{
    // Samples every tenth of the window, from one window ago up to now, so a chart starts full.
    const double step = milliseconds(duration / 10.0);
    const QDateTime start = m_clock.now().addMSecs(qint64(std::llround(-milliseconds(duration))));
    const QStringList series = types.isEmpty() ? QStringList { QString() } : types;
    for (int k = 0;; ++k) {
        const QDateTime date = start.addMSecs(qint64(std::llround(k * step)));
        if (!(date < m_clock.now())) {
            break;
        }
        for (const QString& type : series) {
            m_values.append(Statistic(date, initialValue, type));
        }
    }
}

void Stats::setValues(QList<Statistic> values)
{
    m_values = std::move(values);
    Q_EMIT valuesChanged();
}

void Stats::append(const Statistic& sample)
{
    m_latestValue = sample.value;
    m_values.append(sample);
    const QDateTime now = m_clock.now();
    const double window = milliseconds(m_duration);
    m_values.removeIf([&](const Statistic& kept) { return !(std::abs(double(now.msecsTo(kept.date))) < window); });
    Q_EMIT latestValueChanged();
    Q_EMIT valuesChanged();
}

void Stats::appendToValues(const QList<Statistic>& samples)
{
    m_values.append(samples);
    Q_EMIT valuesChanged();
}

void Stats::removeSamples(const QString& type)
{
    m_values.removeIf([&type](const Statistic& sample) { return sample.type == type; });
}

KalmanFilteredStats::KalmanFilteredStats(
    Duration duration, const QStringList& types, double initialValue, Clock& clock, QObject* parent)
    : Stats(duration, types, initialValue, clock, parent)
{
}

double KalmanFilteredStats::kalmanFilteredAverage() const
{
    double sum = 0;
    int count = 0;
    for (const Statistic& sample : values()) {
        if (sample.type == Statistic::raw) {
            sum += sample.value;
            ++count;
        }
    }
    return count == 0 ? std::numeric_limits<double>::quiet_NaN() : sum / count;
}

void KalmanFilteredStats::setCovarianceOfProcessNoise(double value)
{
    m_processNoise = value;
    refilter();
}

void KalmanFilteredStats::setCovarienceOfObservationNoise(double value)
{
    m_observationNoise = value;
    refilter();
}

void KalmanFilteredStats::append(const Statistic& sample)
{
    appendToValues({ filtered(sample) });
    Stats::append(sample);
}

// One predict and update step, with state transition and observation model 1 and no control input.
Statistic KalmanFilteredStats::filtered(const Statistic& sample)
{
    if (m_seedsWithFirstSample && !m_seeded) {
        m_estimate = sample.value;
    }
    m_seeded = true;
    const double priorCovariance = m_errorCovariance + m_processNoise;
    const double gain = priorCovariance / (priorCovariance + m_observationNoise);
    m_estimate += gain * (sample.value - m_estimate);
    m_errorCovariance = (1 - gain) * priorCovariance;
    return Statistic(sample.date, m_estimate, Statistic::kalman);
}

void KalmanFilteredStats::refilter()
{
    removeSamples(Statistic::kalman);
    m_estimate = 0.0;
    m_seeded = false;
    m_errorCovariance = 1.0;
    QList<Statistic> series;
    for (const Statistic& sample : values()) {
        if (sample.type == Statistic::raw) {
            series.append(filtered(sample));
        }
    }
    appendToValues(series);
}

void AsymmetricEMA::update(double value)
{
    // Comparisons with a NaN are false, so a missing value falls with `alphaDown`.
    const double alpha = value > filteredValue ? alphaUp : alphaDown;
    filteredValue += (value - filteredValue) * alpha;
}

RSSIStats::RSSIStats(Duration duration, const QStringList& types, double initialValue, Clock& clock, QObject* parent)
    : KalmanFilteredStats(duration, types, initialValue, clock, parent)
    , m_average { initialValue }
{
}

void RSSIStats::setAlphaUp(double value)
{
    m_average.alphaUp = value;
    refilter();
}

void RSSIStats::setAlphaDown(double value)
{
    m_average.alphaDown = value;
    refilter();
}

void RSSIStats::append(const Statistic& sample)
{
    m_average.update(sample.value);
    appendToValues({ Statistic(sample.date, m_average.filteredValue, Statistic::aema) });
    KalmanFilteredStats::append(sample);
}

void RSSIStats::refilter()
{
    removeSamples(Statistic::aema);
    m_average.filteredValue = initialValue();
    QList<Statistic> series;
    for (const Statistic& sample : values()) {
        if (sample.type == Statistic::raw) {
            m_average.update(sample.value);
            series.append(Statistic(sample.date, m_average.filteredValue, Statistic::aema));
        }
    }
    appendToValues(series);
}

} // namespace quillmar
