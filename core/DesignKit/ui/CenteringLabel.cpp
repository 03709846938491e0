#include "core/DesignKit/ui/CenteringLabel.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/DesignKit/CenteringLabelStyle.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

namespace {

constexpr int SymbolSide = 16;

} // namespace

CenteringLabel::CenteringLabel(const QString& title, const QString& systemImage, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
{
    m_title->setObjectName(QStringLiteral("centeringTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_icon = new QLabel;
    layOut(m_icon, SymbolSide, m_title);
    setIconPainter([this, systemImage](const QColor& colour) {
        return IconRegistry::symbol(systemImage, QSize(SymbolSide, SymbolSide), colour, devicePixelRatioF());
    });
}

CenteringLabel::CenteringLabel(IconPainter paint, int iconWidth, QWidget* title, QWidget* parent)
    : QWidget(parent)
{
    m_icon = new QLabel;
    layOut(m_icon, iconWidth, title);
    setIconPainter(std::move(paint));
}

CenteringLabel::CenteringLabel(QWidget* icon, QWidget* title, QWidget* parent)
    : QWidget(parent)
{
    // The width a layout gives the icon: its hint, within its own bounds.
    layOut(icon, std::clamp(icon->sizeHint().width(), icon->minimumWidth(), icon->maximumWidth()), title);
    render();
}

void CenteringLabel::layOut(QWidget* icon, int iconWidth, QWidget* title)
{
    const int column = static_cast<int>(CenteringLabelStyle::iconColumnWidth);
    const int width = std::max(column, iconWidth);
    m_iconHolder = new QWidget(this);
    m_iconHolder->setObjectName(QStringLiteral("centeringIcon"));
    m_iconHolder->setFixedWidth(width);
    auto* iconColumn = new QHBoxLayout(m_iconHolder);
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->addWidget(icon, 0, Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(std::max(0, static_cast<int>(CenteringLabelStyle::spacing) - (width - column)));
    layout->addWidget(m_iconHolder, 0, Qt::AlignVCenter);
    layout->addWidget(title, 1, Qt::AlignVCenter);
}

void CenteringLabel::setIconPainter(IconPainter paint)
{
    m_paint = std::move(paint);
    render(true);
}

void CenteringLabel::setFocused(bool focused)
{
    if (m_focused != focused) {
        m_focused = focused;
        render();
    }
}

void CenteringLabel::followFocusOf(QWidget* control)
{
    control->installEventFilter(this);
    setFocused(control->hasFocus());
}

void CenteringLabel::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        render();
    }
}

bool CenteringLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        setFocused(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

bool CenteringLabel::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Every widget of a window hears when the window becomes or stops being the active one.
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
        render();
        break;
    default:
        break;
    }
    return handled;
}

QColor CenteringLabel::backdrop() const
{
    if (m_selected) {
        return palette().color(QPalette::Inactive, QPalette::Highlight);
    }
    for (const QWidget* under = this; under; under = under->parentWidget()) {
        if (under->autoFillBackground() || under->isWindow()) {
            return under->palette().color(under->backgroundRole());
        }
    }
    return palette().color(QPalette::Window);
}

void CenteringLabel::render(bool repaint)
{
    const bool active = window()->isActiveWindow();
    const QColor colour = CenteringLabelStyle::iconColour(active, m_focused || m_selected, backdrop());
    if (colour == m_iconColour && !repaint) {
        return;
    }
    m_iconColour = colour;
    if (m_icon) {
        m_icon->setPixmap(m_paint ? m_paint(m_iconColour) : QPixmap());
    }
}

} // namespace quillmar
