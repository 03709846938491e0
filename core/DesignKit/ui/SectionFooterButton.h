#pragma once

#include <QWidget>

#include "core/DesignKit/ButtonRole.h"

class QPushButton;

namespace quillmar {

class FooterButton;

// A section of its own, without header, footer, background or separators, whose only row is a
// footer button with the caller's button, in the text-only look of its role.
class SectionFooterButton : public QWidget {
    Q_OBJECT

public:
    explicit SectionFooterButton(QPushButton* button, QWidget* parent = nullptr);
    SectionFooterButton(QPushButton* button, ButtonRole role, QWidget* parent = nullptr);

    FooterButton* footerButton() const { return m_footer; }

private:
    FooterButton* m_footer;
};

} // namespace quillmar
