#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QStringList>
#include <QWidget>

#include "app/Proximity/KeyRangeRules.h"

namespace quillmar {

class QuillmarGo;
class SliderWithTicks;

// Edits a phone key's own range: this computer's symbol, then a slider from 3 to 20 dB below the
// key's reference, with the phone shown where its latest reading puts it.
class CustomizeKeyRangeSlider : public QWidget {
    Q_OBJECT

public:
    // The key's range offset, read and written as the slider moves (negative dB).
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    CustomizeKeyRangeSlider(Binding threshold, double currentRSSI, double referenceRSSI, KeyRangeRules::Range range,
        QList<double> tickMarks, QStringList labels, QWidget* parent = nullptr);

    // The key detail screen's slider for `key`: bound to its own range, on the Close, Near and Far
    // ticks, following its readings, reference and range as they change.
    static CustomizeKeyRangeSlider* forKey(std::shared_ptr<QuillmarGo> key, QWidget* parent = nullptr);

    void setCurrentRSSI(double rssi);
    void setReferenceRSSI(double rssi);
    // Reads the range again after it changed elsewhere.
    void refreshThreshold();
    SliderWithTicks* slider() const { return m_slider; }

private:
    void placePhone();

    Binding m_threshold;
    double m_currentRSSI;
    double m_referenceRSSI;
    SliderWithTicks* m_slider;
};

} // namespace quillmar
