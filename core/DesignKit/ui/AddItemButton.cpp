#include "core/DesignKit/ui/AddItemButton.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/DesignKit/ButtonRole.h"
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
    m_button->setIconSize(QSize(16, 16));
    m_button->setStyleSheet(ButtonStyleSheet::secondary());
    paintSymbol();
    // The symbol is part of the label: it dims with the title while the button is held down.
    connect(m_button, &QPushButton::pressed, this, &AddItemButton::paintSymbol);
    connect(m_button, &QPushButton::released, this, &AddItemButton::paintSymbol);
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

AddItemButton::~AddItemButton()
{
    // The button outlives this part of the object: a press it lets go of while it is taken down must
    // not repaint through a half-destroyed owner.
    m_button->disconnect(this);
}

void AddItemButton::paintSymbol()
{
    // In the label colour of the secondary look, which has no disabled look of its own: the same
    // picture stands for the disabled state, where Qt would grey it.
    const ButtonState state { true, m_button->isDown() };
    const QPixmap symbol = IconRegistry::symbol(
        QStringLiteral("plus"), m_button->iconSize(), colorOf(secondaryButtonLabel(state)), devicePixelRatioF());
    QIcon icon;
    icon.addPixmap(symbol, QIcon::Normal);
    icon.addPixmap(symbol, QIcon::Disabled);
    m_button->setIcon(icon);
}

} // namespace quillmar
