#include "core/DesignKit/ui/AddItemButton.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

AddItemButton::AddItemButton(const QString& title, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_button(new QPushButton(title, this))
{
    m_button->setObjectName(QStringLiteral("addItemButton"));
    m_button->setAutoDefault(false);
    const QSize iconSize(16, 16);
    m_button->setIcon(QIcon(IconRegistry::symbol(QStringLiteral("plus"), iconSize, colorOf(ColorName::primary))));
    m_button->setIconSize(iconSize);
    m_button->setStyleSheet(ButtonStyleSheet::secondary());
    connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_button);
    layout->addStretch(1);
}

} // namespace quillmar
