#pragma once

#include <QWidget>

#include "app/Proximity/KeyRangeRules.h"

namespace quillmar {

// A bare slider: a thin track filled in the accent colour up to the thumb, and a gray round thumb.
// Pressing or dragging anywhere on it moves the thumb to the pointer; the value is continuous,
// without steps or snapping, and stays within the range.
class CustomSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr int ControlHeight = 44;
    static constexpr int TrackHeight = 4;
    static constexpr int ThumbDiameter = 20;
    // The thumb's centre stands this far below the top.
    static constexpr int ThumbCentreY = 20;

    CustomSlider(double value, KeyRangeRules::Range range, QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Moves the thumb without announcing it.
    void setValue(double value);
    KeyRangeRules::Range range() const { return m_range; }
    QSize sizeHint() const override { return { 240, ControlHeight }; }

Q_SIGNALS:
    // The user moved the thumb.
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void dragTo(qreal x);
    qreal thumbX() const;

    double m_value;
    KeyRangeRules::Range m_range;
};

} // namespace quillmar
