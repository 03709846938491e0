#include "core/DesignKit/ui/FooterButton.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"

namespace quillmar {

FooterButton::FooterButton(QPushButton* button, QWidget* parent)
    : FooterButton(button, ButtonRole::none, parent)
{
}

FooterButton::FooterButton(QPushButton* button, ButtonRole role, QWidget* parent)
    : QWidget(parent)
    , m_button(button)
{
    TertiaryButtonStyle::apply(button, role);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, static_cast<int>(Spacing::standard), 0, 0);
    layout->addStretch(1);
    layout->addWidget(button);
    layout->addStretch(1);
}

} // namespace quillmar
