#include "app/Proximity/KeyRangeRules.h"

#include <algorithm>
#include <cmath>

#include "core/KeyDevices/QuillmarGo.h"
#include "core/KeyDevices/Stats.h"

namespace quillmar::KeyRangeRules {

namespace {

// The marker stays on the slider's own ends, whatever span the host gives it.
constexpr double PhoneNearest = 3;
constexpr double PhoneFarthest = 20;
constexpr double FullSignal = -30;
constexpr double SignalSpan = 60;
constexpr int CalibrationMinimum = -55;
constexpr qint64 CalibrationWindowMs = 10'000;

} // namespace

double sliderValue(double threshold)
{
    return -threshold;
}

double thresholdFor(double sliderValue)
{
    return -sliderValue;
}

double phonePosition(double referenceRSSI, double currentRSSI)
{
    return std::clamp(referenceRSSI - currentRSSI, PhoneNearest, PhoneFarthest);
}

bool showsPhoneWaves(double phone, double sliderValue)
{
    return phone < sliderValue;
}

double trackFraction(double value, Range range)
{
    return (value - range.lower) / (range.upper - range.lower);
}

double dragValue(double x, double width, Range range)
{
    const double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    return range.lower + (range.upper - range.lower) * fraction;
}

void chooseCustomKeyRange(QuillmarGo& key, bool custom)
{
    key.setCustomKeyRange(custom ? std::optional(InitialCustomKeyRange) : std::nullopt);
    key.setIsScanning(key.customKeyRange().has_value());
}

double signalProgress(int rssi)
{
    const double d = (FullSignal - rssi) / SignalSpan;
    if (d < 0) {
        return 1;
    }
    if (d >= 1) {
        return 0;
    }
    return 1 - d;
}

ColorName signalTint(int rssi)
{
    if (rssi >= -67) {
        return ColorName::green;
    }
    if (rssi >= -80) {
        return ColorName::orange;
    }
    if (rssi >= -90) {
        return ColorName::yellow;
    }
    return ColorName::red;
}

QString signalStrengthText(int rssi)
{
    return QStringLiteral("Signal Strength: %1dbm").arg(rssi);
}

bool canCalibrate(int rssi)
{
    return rssi >= CalibrationMinimum;
}

std::optional<double> calibratedReference(const QList<Statistic>& values, const QDateTime& now)
{
    double sum = 0;
    int count = 0;
    for (const Statistic& sample : values) {
        if (sample.type == Statistic::kalman && std::abs(now.msecsTo(sample.date)) < CalibrationWindowMs) {
            sum += sample.value;
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return sum / count;
}

bool calibrate(QuillmarGo& key, const QDateTime& now)
{
    const std::optional<double> reference = calibratedReference(key.rssiStats().values(), now);
    if (!reference) {
        return false;
    }
    key.setReferenceRSSI(reference);
    return true;
}

} // namespace quillmar::KeyRangeRules
