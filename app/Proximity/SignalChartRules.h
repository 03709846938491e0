#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/KeyDevices/Statistic.h"

namespace quillmar {

class Key;
class SerialNumber;

// What the key statistics windows and their charts decide, apart from drawing: scales, marks,
// the sample under the pointer and the texts. Values are signal strengths in dBm, round-trip times
// in milliseconds and clock drifts in seconds.
namespace SignalChartRules {

struct Range {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const Range&, const Range&) = default;
};

// The y axis of a phone key's signal chart and its four marks: lower end, the level above which the
// phone counts as near, the calibrated reference (-30 without one) and the upper end. The middle two
// are drawn red only when the key has a reference.
struct RSSIScale {
    Range range;
    QList<double> marks;
    bool marksThresholdAndReference = false;

    friend bool operator==(const RSSIScale&, const RSSIScale&) = default;
};

enum class AnnotationAlignment { leading, centre, trailing };

// Which of the drift colours the raw clock-drift line takes.
enum class DriftColor { blue, orange, red };

// The fixed scale and marks of a fob's signal chart: the bands of the calibration sheet.
inline constexpr Range FobRSSIRange { -100, -25 };
inline const QList<double> FobRSSIMarks { -90, -80, -67, -55, -30 };

// 0 to 1.2 times the largest round trip; 0 to 100 with no samples or only zeros.
Range roundtripRange(const QList<Statistic>& values);

// The phone's nearness level: its reference plus its own range, else the application's; -67 for
// anything but a phone key with a reference.
double rssiThreshold(const Key& key, double applicationThreshold);

// `reference` is the phone key's calibrated reference, if any.
RSSIScale rssiScale(const QList<Statistic>& values, double threshold, std::optional<double> reference);

// The sample nearest to `date` (the earlier one on a tie); none without samples.
std::optional<qsizetype> nearestStatistic(const QList<Statistic>& values, const QDateTime& date);

// Leading near the start of the samples, trailing near the end, centred elsewhere, so that a hover
// label stays inside the chart.
AnnotationAlignment annotationAlignment(const QList<Statistic>& values, const QDateTime& date);

// The value truncated toward zero, then the unit: -61.7 reads "-61dBm". A value that is not a number
// has no label.
QString annotationText(double value, const QString& unit);

// The seed samples of a fresh window carry the initial value and get no hover marker.
bool showsMarker(double value, double initialValue);

DriftColor clockDriftColor(double drift);
// 0 to 3 seconds at least, else a fifth above the largest drift.
Range clockDriftRange(const QList<Statistic>& values);

// The first key of `keys` with that serial number, ignoring letter case.
std::shared_ptr<Key> findKey(const QList<std::shared_ptr<Key>>& keys, const std::optional<SerialNumber>& serial);

QString currentRSSIText(qint64 rssi);
QString rssiText(qint64 rssi);
QString roundtripTimeText(double milliseconds);
QString clockDriftText(double seconds);

} // namespace SignalChartRules

} // namespace quillmar
