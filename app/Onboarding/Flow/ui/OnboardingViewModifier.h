#pragma once

#include <QWidget>

namespace quillmar {

// The frame every titled onboarding screen puts around its content: the standard scene margins, the
// screen's title (shown by the stack's header) and the application background.
class OnboardingViewModifier : public QWidget {
    Q_OBJECT

public:
    OnboardingViewModifier(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

} // namespace quillmar
