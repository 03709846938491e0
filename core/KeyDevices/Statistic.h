#pragma once

#include <QDateTime>
#include <QString>

#include "core/Foundation/Clock.h"

namespace quillmar {

// One sample of a key's signal series, tagged with its series: "raw" for what was measured, "Kalman"
// or "AEMA" for a filter's output, empty when the creator names none.
struct Statistic {
    static inline const QString raw = QStringLiteral("raw");
    static inline const QString kalman = QStringLiteral("Kalman");
    static inline const QString aema = QStringLiteral("AEMA");

    QDateTime date;
    double value = 0;
    QString type;

    Statistic(QDateTime sampleDate, double sampleValue, QString sampleType = {})
        : date(std::move(sampleDate))
        , value(sampleValue)
        , type(std::move(sampleType))
    {
    }
    // Stamped with the current time.
    explicit Statistic(double sampleValue, QString sampleType = {}, const Clock& clock = Clock::system())
        : Statistic(clock.now(), sampleValue, std::move(sampleType))
    {
    }

    // A sample's identity is its date.
    const QDateTime& id() const { return date; }

    friend bool operator==(const Statistic&, const Statistic&) = default;
};

} // namespace quillmar
