#pragma once

#include <QLabel>

namespace quillmar {

// Shows only a symbol; its title is not drawn but is the label's accessible name.
class IconLabel : public QLabel {
    Q_OBJECT

public:
    IconLabel(
        const QString& title, const QString& systemImage, QWidget* parent = nullptr, const QColor& tint = QColor());

    const QString& title() const { return m_title; }

private:
    QString m_title;
};

} // namespace quillmar
