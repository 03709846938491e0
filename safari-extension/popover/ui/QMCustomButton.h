#pragma once

#include <QColor>
#include <QPushButton>

namespace quillmar::safari {

// The status screen's framed button: a square blue frame two pixels wide on its background colour, and a
// pointing hand over it. The frame deepens while the button has the keyboard focus.
class QMCustomButton : public QPushButton {
    Q_OBJECT

public:
    explicit QMCustomButton(const QString& text = QString(), QWidget* parent = nullptr);

    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    static QColor borderColor() { return QColor::fromRgbF(0.317647f, 0.678431f, 0.878431f, 1.0f); }
    static QColor textColor() { return QColor(0x1a, 0x5f, 0x8a); }

private:
    QColor m_backgroundColor = Qt::white;
};

} // namespace quillmar::safari
