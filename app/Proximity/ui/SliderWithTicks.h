#pragma once

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include "app/Proximity/KeyRangeRules.h"

class QLabel;
class QVariantAnimation;

namespace quillmar {

class CustomSlider;
class PhoneMarker;

// The range slider with its labelled ticks below the track and, above it, a phone marker where the
// phone currently stands (it glides there when the phone moves). Positions are in dB below the
// reference. Until the track has been laid out, marker and labels stand at its left end.
class SliderWithTicks : public QWidget {
    Q_OBJECT

public:
    // Room above the track for the marker, and below the labels.
    static constexpr int MarkerRoom = 28;
    static constexpr int BottomPadding = 20;
    // Centres relative to the track's top: the marker above it, the labels below the thumb.
    static constexpr int MarkerCentreY = -10;
    static constexpr int LabelCentreY = 40;

    SliderWithTicks(double value, double phone, KeyRangeRules::Range range, QList<double> tickMarks, QStringList labels,
        QWidget* parent = nullptr);

    double value() const;
    // Moves the thumb without announcing it.
    void setValue(double value);
    double phone() const { return m_phone; }
    void setPhone(double phone);
    // The track's laid-out size; zero before the first layout.
    QSize trackSize() const { return m_size; }
    CustomSlider* slider() const { return m_slider; }
    PhoneMarker* marker() const { return m_marker; }

Q_SIGNALS:
    // The user moved the thumb.
    void valueChanged(double value);

private:
    void place();
    void updateWaves();

    double m_phone;
    double m_shownPhone;
    KeyRangeRules::Range m_range;
    QList<double> m_tickMarks;
    QSize m_size;
    CustomSlider* m_slider;
    PhoneMarker* m_marker;
    QList<QLabel*> m_labels;
    QVariantAnimation* m_glide;
};

} // namespace quillmar
