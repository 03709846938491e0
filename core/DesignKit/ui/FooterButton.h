#pragma once

#include <QWidget>

#include "core/DesignKit/ButtonRole.h"

class QPushButton;

namespace quillmar {

// The caller's button in the text-only look of its role, centred under a form or list with the standard
// spacing above it.
class FooterButton : public QWidget {
    Q_OBJECT

public:
    explicit FooterButton(QPushButton* button, QWidget* parent = nullptr);
    FooterButton(QPushButton* button, ButtonRole role, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button;
};

} // namespace quillmar
