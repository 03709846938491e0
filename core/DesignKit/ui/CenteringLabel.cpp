#include "core/DesignKit/ui/CenteringLabel.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/DesignKit/CenteringLabelStyle.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

CenteringLabel::CenteringLabel(const QString& title, const QString& systemImage, QWidget* parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
{
    m_icon->setObjectName(QStringLiteral("centeringIcon"));
    m_icon->setFixedWidth(static_cast<int>(CenteringLabelStyle::iconColumnWidth));
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("centeringTitle"));
    m_title->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(CenteringLabelStyle::spacing));
    layout->addWidget(m_icon);
    layout->addWidget(m_title, 1);
    render();
}

CenteringLabel::CenteringLabel(QWidget* icon, QWidget* title, QWidget* parent)
    : QWidget(parent)
{
    const int column = static_cast<int>(CenteringLabelStyle::iconColumnWidth);
    const int width = std::max(column, icon->sizeHint().width());
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("centeringIcon"));
    holder->setFixedWidth(width);
    auto* iconColumn = new QHBoxLayout(holder);
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->addWidget(icon, 0, Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(std::max(0, static_cast<int>(CenteringLabelStyle::spacing) - (width - column)));
    layout->addWidget(holder, 0, Qt::AlignVCenter);
    layout->addWidget(title, 1, Qt::AlignVCenter);
    render();
}

void CenteringLabel::setFocused(bool focused)
{
    m_focused = focused;
    render();
}

bool CenteringLabel::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Every widget of a window hears when the window becomes or stops being the active one.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate
        || event->type() == QEvent::ActivationChange) {
        render();
    }
    return handled;
}

void CenteringLabel::render()
{
    m_iconColour = colorOf(CenteringLabelStyle::iconTint(window()->isActiveWindow(), m_focused));
    if (m_icon) {
        m_icon->setPixmap(IconRegistry::symbol(m_systemImage, QSize(16, 16), m_iconColour, devicePixelRatioF()));
    }
}

} // namespace quillmar
