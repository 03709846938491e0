#include "app/Onboarding/ui/PromptSetupAutofillView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DesignKit/ui/Headline.h"

namespace quillmar {

PromptSetupAutofillView::PromptSetupAutofillView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("promptSetupAutofill"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* headline = new Headline(tr("Enable AutoFill for Quillmar to log into apps and websites"));
    headline->setAlignment(Qt::AlignCenter);
    layout->addWidget(headline);
    const QStringList steps { tr("1. Open Settings"), tr("2. Tap Passwords"), tr("3. Tap Password Options"),
        tr("4. Select \"Quillmar\" from"), tr("\"Use passwords and passkeys from\"") };
    for (const QString& step : steps) {
        layout->addWidget(new QLabel(step), 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    auto* open = new QPushButton(tr("Open Settings"));
    open->setObjectName(QStringLiteral("openSettings"));
    layout->addWidget(open, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto* later = new QPushButton(tr("Setup Later"));
    later->setObjectName(QStringLiteral("setupLater"));
    later->setFlat(true);
    layout->addWidget(later, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    // This desktop has no password settings to open: both only close the sheet.
    connect(open, &QPushButton::clicked, this, &PromptSetupAutofillView::dismissRequested);
    connect(later, &QPushButton::clicked, this, &PromptSetupAutofillView::dismissRequested);
}

} // namespace quillmar
