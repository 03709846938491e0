#pragma once

#include <QWidget>

class QPushButton;

namespace quillmar {

class FooterButton;

// A section of its own, without header, footer, background or separators, whose only row is a
// footer button with the caller's button.
class SectionFooterButton : public QWidget {
    Q_OBJECT

public:
    explicit SectionFooterButton(QPushButton* button, QWidget* parent = nullptr);

    FooterButton* footerButton() const { return m_footer; }

private:
    FooterButton* m_footer;
};

} // namespace quillmar
