#pragma once

#include <QWidget>

class QPushButton;

namespace quillmar {

// The caller's button in the text-only look, centred under a form or list with the standard
// spacing above it.
class FooterButton : public QWidget {
    Q_OBJECT

public:
    explicit FooterButton(QPushButton* button, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button;
};

} // namespace quillmar
