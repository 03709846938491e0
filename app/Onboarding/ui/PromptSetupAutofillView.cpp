#include "app/Onboarding/ui/PromptSetupAutofillView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/Headline.h"

namespace quillmar {

PromptSetupAutofillView::PromptSetupAutofillView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("promptSetupAutofill"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(int(Spacing::standard));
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
    open->setStyleSheet(ButtonStyleSheet::secondary());
    layout->addWidget(open, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto* later = new QPushButton(tr("Setup Later"));
    later->setObjectName(QStringLiteral("setupLater"));
    layout->addWidget(later, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new BackgroundView(body, false, this));
    // This desktop has no password settings to open: both only close the sheet.
    connect(open, &QPushButton::clicked, this, &PromptSetupAutofillView::dismissRequested);
    connect(later, &QPushButton::clicked, this, &PromptSetupAutofillView::dismissRequested);
}

} // namespace quillmar
