#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"

#include <QVBoxLayout>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"

namespace quillmar {

OnboardingViewModifier::OnboardingViewModifier(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setWindowTitle(title);
    auto* padded = new QWidget;
    auto* inner = new QVBoxLayout(padded);
    const int margin = int(Spacing::standard);
    inner->setContentsMargins(margin, margin, margin, margin);
    inner->addWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BackgroundView(padded, false, this));
}

} // namespace quillmar
