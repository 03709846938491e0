#pragma once

#include <QPushButton>

namespace quillmar::safari {

// A button without a frame of its own (an arrow, a tab, a tile's settings), with a pointing hand over it.
// Reached by Tab, it shows the keyboard focus as a ring of its own: the style draws none for a flat
// button.
class QMEmptyButton : public QPushButton {
    Q_OBJECT

public:
    explicit QMEmptyButton(const QString& text = QString(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillmar::safari
