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
    QVBoxLayout* column = captionColumn(*this, title);
    m_content->setParent(this);
    column->addWidget(m_content);
    setLayout(column);
    connect(this, &QAbstractButton::clicked, this, &VaultObjectItemViewContainer::copy);
    refreshAccessibleName();
}

QVBoxLayout* VaultObjectItemViewContainer::captionColumn(QAbstractButton& field, const QString& title)
{
    // Drawn as a field, not a push button: its texts use the window's text colours.
    field.setBackgroundRole(QPalette::Window);
    field.setForegroundRole(QPalette::WindowText);
    field.setAccessibleName(title);
    field.setFocusPolicy(Qt::StrongFocus);
    auto* caption = new QLabel(title, &field);
    caption->setObjectName(QStringLiteral("fieldTitle"));
    caption->setFont(fontFor(FontStyle::footnote, field.font()));
    QPalette accent = caption->palette();
    accent.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    caption->setPalette(accent);
    auto* column = new QVBoxLayout;
    column->setSpacing(static_cast<int>(Spacing::tiny));
    column->addWidget(caption);
    return column;
}

void VaultObjectItemViewContainer::paintFocusFrame(QAbstractButton& field)
{
    if (!field.hasFocus()) {
        return;
    }
    QStylePainter painter(&field);
    QStyleOptionFocusRect option;
    option.initFrom(&field);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

QSize VaultObjectItemViewContainer::fieldSizeHint(const QAbstractButton& field)
{
    return field.layout() ? field.layout()->sizeHint() : field.QAbstractButton::sizeHint();
}

void VaultObjectItemViewContainer::setValue(std::optional<QString> value)
{
    m_value = std::move(value);
    if (!m_value) {
        setHovered(false);
    }
    refreshAccessibleName();
}

void VaultObjectItemViewContainer::refreshAccessibleName()
{
    // What the field shows: its title and its value, or, without one to copy (the note), its text.
    const auto* text = qobject_cast<const QLabel*>(m_content);
    const QString shown = m_value ? *m_value : (text ? text->text() : QString());
    setAccessibleName(shown.isEmpty() ? m_title : m_title + QStringLiteral(", ") + shown);
}

QSize VaultObjectItemViewContainer::sizeHint() const
{
    return fieldSizeHint(*this);
}

void VaultObjectItemViewContainer::paintEvent(QPaintEvent*)
{
    paintFocusFrame(*this);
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
