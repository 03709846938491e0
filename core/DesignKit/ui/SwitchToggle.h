#pragma once

#include <QCheckBox>
#include <QColor>

namespace quillmar {

// An on/off switch: a rounded track filled with its tint when on and with the secondary button fill
// when off, a round knob at the end it is switched to. It is a check box underneath, so it is
// clicked, read and announced as one; a click anywhere on it flips it.
class SwitchToggle : public QCheckBox {
    Q_OBJECT

public:
    static constexpr int TrackWidth = 38;
    static constexpr int TrackHeight = 22;

    explicit SwitchToggle(const QColor& tint, QWidget* parent = nullptr);

    QColor tint() const { return m_tint; }
    // The track's fill as drawn now, by state.
    QColor trackColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QRect trackRect() const;

    QColor m_tint;
};

} // namespace quillmar
