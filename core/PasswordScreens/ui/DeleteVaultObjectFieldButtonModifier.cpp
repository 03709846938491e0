#include "core/PasswordScreens/ui/DeleteVaultObjectFieldButtonModifier.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

namespace {

constexpr QSize DeleteIconSize(18, 18);

} // namespace

DeleteVaultObjectFieldButtonModifier::DeleteVaultObjectFieldButtonModifier(
    QWidget* row, bool isEnabled, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_row(row)
    , m_button(new QToolButton(this))
    , m_action(std::move(action))
{
    m_button->setObjectName(QStringLiteral("deleteFieldButton"));
    m_button->setAccessibleName(QStringLiteral("Delete"));
    m_button->setToolTip(QStringLiteral("Delete"));
    m_button->setAutoRaise(true);
    m_button->setIconSize(DeleteIconSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row, 1);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_isEnabled && m_action) {
            m_action();
        }
    });
    setDeleteEnabled(isEnabled);
}

void DeleteVaultObjectFieldButtonModifier::setDeleteEnabled(bool enabled)
{
    m_isEnabled = enabled;
    m_button->setEnabled(enabled);
    const QColor tint = colorOf(enabled ? ColorName::red : ColorName::secondary);
    const QPixmap symbol
        = IconRegistry::symbol(QStringLiteral("minus.circle.fill"), DeleteIconSize, tint, devicePixelRatioF());
    QIcon icon;
    // The disabled look is the grey symbol itself, not the style's washed-out red.
    icon.addPixmap(symbol, enabled ? QIcon::Normal : QIcon::Disabled);
    icon.addPixmap(symbol, QIcon::Normal);
    m_button->setIcon(icon);
    m_button->setProperty("tint", tint.name());
}

} // namespace quillmar
