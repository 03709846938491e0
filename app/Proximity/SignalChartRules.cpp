#include "app/Proximity/SignalChartRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar::SignalChartRules {

namespace {

// Where a phone counts as near when nothing is calibrated, and the top mark without a reference.
constexpr double DefaultThreshold = -67;
constexpr double DefaultReferenceMark = -30;

std::optional<double> largestValue(const QList<Statistic>& values)
{
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return std::max_element(values.cbegin(), values.cend(), [](const Statistic& a, const Statistic& b) {
        return a.value < b.value;
    })->value;
}

} // namespace

Range roundtripRange(const QList<Statistic>& values)
{
    const std::optional<double> largest = largestValue(values);
    if (!largest || *largest == 0) {
        return { 0, 100 };
    }
    return { 0, 1.2 * *largest };
}

double rssiThreshold(const Key& key, double applicationThreshold)
{
    const auto* phone = qobject_cast<const QuillmarGo*>(&key);
    if (!phone || !phone->referenceRSSI()) {
        return DefaultThreshold;
    }
    return *phone->referenceRSSI() + phone->customKeyRange().value_or(applicationThreshold);
}

RSSIScale rssiScale(const QList<Statistic>& values, double threshold, std::optional<double> reference)
{
    Range range { -100, -20 };
    if (!values.isEmpty()) {
        const auto [smallest, largest] = std::minmax_element(
            values.cbegin(), values.cend(), [](const Statistic& a, const Statistic& b) { return a.value < b.value; });
        range.lower = std::min({ smallest->value, DefaultThreshold, threshold });
        range.upper = largest->value >= -30 ? largest->value + 2 : -28;
    }
    return { range, { range.lower, threshold, reference.value_or(DefaultReferenceMark), range.upper },
        reference.has_value() };
}

std::optional<qsizetype> nearestStatistic(const QList<Statistic>& values, const QDateTime& date)
{
    std::optional<qsizetype> nearest;
    qint64 best = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const qint64 distance = std::llabs(values.at(i).date.msecsTo(date));
        if (!nearest || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

AnnotationAlignment annotationAlignment(const QList<Statistic>& values, const QDateTime& date)
{
    const auto found = std::find_if(
        values.cbegin(), values.cend(), [&date](const Statistic& statistic) { return statistic.date == date; });
    if (found == values.cend()) {
        return AnnotationAlignment::centre;
    }
    const qsizetype position = found - values.cbegin();
    if (position < 5) {
        return AnnotationAlignment::leading;
    }
    if (position > values.size() - 5) {
        return AnnotationAlignment::trailing;
    }
    return AnnotationAlignment::centre;
}

QString annotationText(double value, const QString& unit)
{
    if (!std::isfinite(value)) {
        return {};
    }
    return QString::number(qint64(std::trunc(value))) + unit;
}

bool showsMarker(double value, double initialValue)
{
    return value != initialValue;
}

DriftColor clockDriftColor(double drift)
{
    if (drift > 3.0) {
        return DriftColor::red;
    }
    if (drift > 2.5) {
        return DriftColor::orange;
    }
    return DriftColor::blue;
}

Range clockDriftRange(const QList<Statistic>& values)
{
    const std::optional<double> largest = largestValue(values);
    if (!largest || *largest < 3.0) {
        return { 0, 3.0 };
    }
    return { 0, *largest * 1.2 };
}

std::shared_ptr<Key> findKey(const QList<std::shared_ptr<Key>>& keys, const std::optional<SerialNumber>& serial)
{
    if (!serial) {
        return nullptr;
    }
    const QString wanted = serial->text().toUpper();
    for (const std::shared_ptr<Key>& key : keys) {
        if (key->serialNumber().text().toUpper() == wanted) {
            return key;
        }
    }
    return nullptr;
}

QString currentRSSIText(qint64 rssi)
{
    return QStringLiteral("Current RSSI: %1dbm").arg(rssi);
}

QString rssiText(qint64 rssi)
{
    return QStringLiteral("RSSI: %1dbm").arg(rssi);
}

QString roundtripTimeText(double milliseconds)
{
    return QStringLiteral("Roundtrip Time: %1ms").arg(milliseconds, 0, 'f', 3);
}

QString clockDriftText(double seconds)
{
    return QStringLiteral("Clock drift: %1s").arg(seconds, 0, 'f', 3);
}

} // namespace quillmar::SignalChartRules
