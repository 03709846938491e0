#include "core/PasswordScreens/ui/VaultObjectItemViewContainer.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordScreens/FieldViewText.h"

namespace quillmar {

VaultObjectItemViewContainer::VaultObjectItemViewContainer(
    const QString& title, std::optional<QString> value, QWidget* content, Pasteboard& pasteboard, QWidget* parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_value(std::move(value))
    , m_content(content)
    , m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("itemField"));
    // Drawn as a field, not a push button: its texts use the window's text colours.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    auto* caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("fieldTitle"));
    caption->setFont(fontFor(FontStyle::footnote, font()));
    QPalette accent = caption->palette();
    accent.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    caption->setPalette(accent);
    m_content->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    layout->addWidget(caption);
    layout->addWidget(m_content);
    connect(this, &QAbstractButton::clicked, this, &VaultObjectItemViewContainer::copy);
}

void VaultObjectItemViewContainer::setValue(std::optional<QString> value)
{
    m_value = std::move(value);
    if (!m_value) {
        setHovered(false);
    }
}

QSize VaultObjectItemViewContainer::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void VaultObjectItemViewContainer::paintEvent(QPaintEvent*)
{
    if (!hasFocus()) {
        return;
    }
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void VaultObjectItemViewContainer::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void VaultObjectItemViewContainer::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void VaultObjectItemViewContainer::setHovered(bool hovered)
{
    // Only a field with something to copy invites a click.
    const bool shown = hovered && m_value.has_value();
    if (shown == m_isHovered) {
        return;
    }
    m_isHovered = shown;
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::WindowText, shown ? colorOf(ColorName::accentColor) : colorOf(ColorName::primary));
    m_content->setPalette(palette);
    Q_EMIT hoveredChanged(shown);
}

void VaultObjectItemViewContainer::copy()
{
    if (!m_value) {
        return;
    }
    m_pasteboard.copyStringToPasteboard(*m_value);
    BannerView::showSuccess(QString(), FieldViewText::copiedDetail(m_title));
}

} // namespace quillmar
