#pragma once

#include <QPushButton>

namespace quillmar::safari {

// A button without a frame of its own (an arrow, a tab, a tile's settings), with a pointing hand over it.
class QMEmptyButton : public QPushButton {
    Q_OBJECT

public:
    explicit QMEmptyButton(const QString& text = QString(), QWidget* parent = nullptr);
};

} // namespace quillmar::safari
