#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/DesignKit/ColorName.h"
#include "core/KeyDevices/Statistic.h"

namespace quillmar {

class QuillmarGo;

// What the phone key's range slider and its calibration sheet decide, apart from drawing. Signal
// strengths are in dBm; the key's range offsets are in dB and negative, and the slider works on their
// magnitude (12 on the slider is 12 dB below the reference).
namespace KeyRangeRules {

struct Range {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const Range&, const Range&) = default;
};

// The key detail screen's slider: offsets 3 to 20 dB below the reference, with ticks at the
// application setting's three ranges.
inline constexpr Range SliderRange { 3, 20 };
inline const QList<double> SliderTickMarks { 6, 12, 18 };
inline const QStringList SliderLabels { QStringLiteral("Close"), QStringLiteral("Near"), QStringLiteral("Far") };
// Where "Custom" starts: "Near".
inline constexpr double InitialCustomKeyRange = -12;

// The slider's position for the key's offset, and the offset the slider writes back.
double sliderValue(double threshold);
double thresholdFor(double sliderValue);

// Where the phone stands on the slider: how far its reading is below the reference, kept within 3 to
// 20 whatever the slider's span.
double phonePosition(double referenceRSSI, double currentRSSI);
// The marker's waves show while the phone stands closer than the chosen range, that is while the
// key's range test passes.
bool showsPhoneWaves(double phone, double sliderValue);

// How far along the track `value` lies, 0 at the lower end and 1 at the upper.
double trackFraction(double value, Range range);
// The value a drag to `x` on a track `width` wide sets: continuous, kept within the range.
double dragValue(double x, double width, Range range);

// "Custom" starts the key at "Near", "Use App Setting" clears its own range; either way the key reads
// its signal often while it has its own range.
void chooseCustomKeyRange(QuillmarGo& key, bool custom);

// The calibration sheet's strength bar: full at -30 dBm and stronger, empty at -90 and weaker.
double signalProgress(int rssi);
// Green from -67 up, orange to -80, yellow to -90, red below.
ColorName signalTint(int rssi);
QString signalStrengthText(int rssi);
// "Calibrate" takes a reading only this close to the computer.
bool canCalibrate(int rssi);
// The mean of the Kalman-filtered samples taken less than 10 seconds from `now`; none without one.
std::optional<double> calibratedReference(const QList<Statistic>& values, const QDateTime& now);
// Stores that mean of the key's samples as its reference and tells whether there was one; without one
// the key keeps its reference.
bool calibrate(QuillmarGo& key, const QDateTime& now);

} // namespace KeyRangeRules

} // namespace quillmar
