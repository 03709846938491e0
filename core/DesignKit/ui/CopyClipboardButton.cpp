#include "core/DesignKit/ui/CopyClipboardButton.h"

#include <QHBoxLayout>

#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/Foundation/Graphemes.h"
#include "platform/Clipboard/Clipboard.h"

namespace quillmar {

CopyClipboardButton::CopyClipboardButton(
    const QString& title, const QString& value, platform::Clipboard& clipboard, const QString& label, QWidget* parent)
    : QToolButton(parent)
    , m_title(title)
    , m_value(value)
    , m_clipboard(clipboard)
{
    setText(label);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    applyTint();
    connect(this, &QToolButton::clicked, this, &CopyClipboardButton::copy);
}

void CopyClipboardButton::setContent(QWidget* content)
{
    m_content = content;
    content->setParent(this);
    // For the content and everything in it: the pointer reaches the button beneath.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    applyTint();
    updateGeometry();
}

QSize CopyClipboardButton::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QToolButton::sizeHint();
}

QSize CopyClipboardButton::minimumSizeHint() const
{
    return m_content ? m_content->minimumSizeHint() : QToolButton::minimumSizeHint();
}

QString CopyClipboardButton::confirmation(const QString& title)
{
    return Graphemes::capitalizedWords(title) + QStringLiteral(" copied.");
}

void CopyClipboardButton::copy()
{
    m_clipboard.clear();
    m_clipboard.setText(m_value, false);
    BannerView::showSuccess(QString(), confirmation(m_title));
}

void CopyClipboardButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    applyTint();
    QToolButton::enterEvent(event);
}

void CopyClipboardButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    applyTint();
    QToolButton::leaveEvent(event);
}

void CopyClipboardButton::applyTint()
{
    const QColor colour = colorOf(m_hovered ? ColorName::accentColor : ColorName::primary);
    QString sheet
        = QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }").arg(colour.name());
    // The content's texts are drawn under this style sheet: a palette set on them would give way to it.
    if (m_content) {
        sheet += QStringLiteral(" QLabel { color: %1; }").arg(colour.name());
    }
    setStyleSheet(sheet);
}

} // namespace quillmar
