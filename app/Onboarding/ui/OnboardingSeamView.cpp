#include "app/Onboarding/ui/OnboardingSeamView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Onboarding/ui/OnboardingViewModifier.h"
#include "core/DesignKit/ui/SubHeadline.h"

namespace quillmar {

OnboardingSeamView::OnboardingSeamView(
    const QString& objectName, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addStretch();
    auto* label = new SubHeadline(text, body);
    label->setObjectName(QStringLiteral("seamText"));
    column->addWidget(label);
    column->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(title, body, this));
}

} // namespace quillmar
