#pragma once

#include <chrono>

#include <QList>
#include <QObject>
#include <QStringList>

#include "core/Foundation/Clock.h"
#include "core/KeyDevices/Statistic.h"

namespace quillmar {

// The samples of the last `duration` of one of a key's streams (signal strength, round-trip
// time, clock drift), every series in one list that charts and range decisions read by tag. A new
// object starts with the window pre-filled with `initialValue` for each of `types`. The window is
// trimmed only when a sample is appended.
class Stats : public QObject {
    Q_OBJECT
    Q_PROPERTY(double latestValue READ latestValue NOTIFY latestValueChanged)

public:
    // Seconds, fractions included.
    using Duration = std::chrono::duration<double>;

    Stats(Duration duration, const QStringList& types, double initialValue, Clock& clock = Clock::system(),
        QObject* parent = nullptr);

    const QList<Statistic>& values() const { return m_values; }
    void setValues(QList<Statistic> values);
    double initialValue() const { return m_initialValue; }
    Duration duration() const { return m_duration; }
    // The value of the last sample appended, never a filter's output.
    double latestValue() const { return m_latestValue; }

    virtual void append(const Statistic& sample);

Q_SIGNALS:
    void valuesChanged();
    void latestValueChanged();

protected:
    Clock& clock() const { return m_clock; }
    // Adds samples at the end, without trimming the window.
    void appendToValues(const QList<Statistic>& samples);
    // Drops every sample of `type`.
    void removeSamples(const QString& type);

private:
    Clock& m_clock;
    QList<Statistic> m_values;
    double m_initialValue;
    Duration m_duration;
    double m_latestValue;
};

// Runs a one-dimensional Kalman filter beside the measured samples and keeps its estimate as the
// "Kalman" series.
class KalmanFilteredStats : public Stats {
    Q_OBJECT

public:
    KalmanFilteredStats(Duration duration, const QStringList& types, double initialValue,
        Clock& clock = Clock::system(), QObject* parent = nullptr);

    double kalmanFilteredValue() const { return m_estimate; }
    // The mean of the "raw" samples in the window; not a number when there are none.
    double kalmanFilteredAverage() const;

    double covarianceOfProcessNoise() const { return m_processNoise; }
    double covarienceOfObservationNoise() const { return m_observationNoise; }
    // Each setter filters the raw samples of the window again from the filter's start.
    void setCovarianceOfProcessNoise(double value);
    void setCovarienceOfObservationNoise(double value);

    // Off by default: the estimate starts at 0. On, the first raw sample (also after a refilter)
    // becomes the estimate, so a series far from 0, such as a signal strength, does not start with
    // a filtered value it never had.
    bool seedsWithFirstSample() const { return m_seedsWithFirstSample; }
    void setSeedsWithFirstSample(bool seeds) { m_seedsWithFirstSample = seeds; }

    void append(const Statistic& sample) override;

private:
    Statistic filtered(const Statistic& sample);
    void refilter();

    bool m_seedsWithFirstSample = false;
    bool m_seeded = false;

    double m_estimate = 0.0;
    double m_errorCovariance = 1.0;
    double m_processNoise = 0.01;
    double m_observationNoise = 0.1;
};

// An average that follows a rising value with `alphaUp` and a falling one with `alphaDown`.
struct AsymmetricEMA {
    double filteredValue = 0;
    double alphaUp = 0.7;
    double alphaDown = 0.3;

    void update(double value);
};

// A key's signal strength: the Kalman series plus an asymmetric moving average ("AEMA") that
// follows a rising signal faster than a falling one. Each sample adds "AEMA", "Kalman" and "raw".
class RSSIStats : public KalmanFilteredStats {
    Q_OBJECT

public:
    RSSIStats(Duration duration, const QStringList& types, double initialValue, Clock& clock = Clock::system(),
        QObject* parent = nullptr);

    double AEMAFilteredValue() const { return m_average.filteredValue; }
    double alphaUp() const { return m_average.alphaUp; }
    double alphaDown() const { return m_average.alphaDown; }
    // Each setter averages the raw samples of the window again from `initialValue`.
    void setAlphaUp(double value);
    void setAlphaDown(double value);

    void append(const Statistic& sample) override;

private:
    void refilter();

    AsymmetricEMA m_average;
};

} // namespace quillmar
