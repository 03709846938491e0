#pragma once

#include <QWidget>

class QPushButton;

namespace quillmar {

// A list row holding only the caller's button, centred across the row in the text-only look, with
// no row background and no margins of its own, so the button reaches into the list's row margins.
class SecondaryListRowButton : public QWidget {
    Q_OBJECT

public:
    explicit SecondaryListRowButton(QPushButton* button, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button;
};

// Wraps `button` in a SecondaryListRowButton, ready for `QMList::addRow`.
SecondaryListRowButton* secondaryListRowButton(QPushButton* button);

} // namespace quillmar
