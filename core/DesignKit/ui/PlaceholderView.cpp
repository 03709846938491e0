#include "core/DesignKit/ui/PlaceholderView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

PlaceholderView::PlaceholderView(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_panel(new QFrame(this))
{
    m_panel->setObjectName(QStringLiteral("placeholderPanel"));
    m_panel->setStyleSheet(QStringLiteral("QFrame#placeholderPanel { background-color: %1; border-radius: %2px; }")
                               .arg(colorOf(ColorName::mattBlackContainerColor).name())
                               .arg(CornerRadius::standard));
    m_panel->setMaximumWidth(static_cast<int>(Sizing::maxPlaceholderWidth));
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* titleLabel = new QLabel(title, m_panel);
    titleLabel->setObjectName(QStringLiteral("placeholderTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    auto* stack = new QVBoxLayout(m_panel);
    const int extraLarge = static_cast<int>(Spacing::extraLarge);
    stack->setContentsMargins(0, extraLarge, 0, extraLarge);
    stack->setSpacing(static_cast<int>(Spacing::large));
    stack->addWidget(titleLabel);
    if (content) {
        stack->addWidget(content, 0, Qt::AlignHCenter);
    }
    // The scene margin around the panel, which stays centred in a wide window.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->addWidget(m_panel, 0, Qt::AlignCenter);
}

} // namespace quillmar
