#include "core/DesignKit/ui/TertiaryButtonStyle.h"

#include <QEvent>
#include <QPushButton>

#include "core/DesignKit/ui/ButtonStyleSheet.h"

namespace quillmar {

void TertiaryButtonStyle::apply(QPushButton* button, ButtonRole role)
{
    // A second call replaces the first style rather than stacking two filters.
    delete button->findChild<TertiaryButtonStyle*>(QString(), Qt::FindDirectChildrenOnly);
    new TertiaryButtonStyle(button, role);
}

TertiaryButtonStyle::TertiaryButtonStyle(QPushButton* button, ButtonRole role)
    : QObject(button)
    , m_button(button)
    , m_role(role)
{
    button->installEventFilter(this);
    restyle();
}

bool TertiaryButtonStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button
        && (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate
            || event->type() == QEvent::Show)) {
        restyle();
    }
    return QObject::eventFilter(watched, event);
}

void TertiaryButtonStyle::restyle()
{
    QWidget* window = m_button->window();
    const bool active = window == m_button ? true : window->isActiveWindow();
    // Setting a style sheet parses it and polishes the button again even when it is the same one,
    // and every button is shown, and every window activated, far more often than its look changes.
    const QString sheet = ButtonStyleSheet::tertiary(m_role, active);
    if (m_button->styleSheet() != sheet) {
        m_button->setStyleSheet(sheet);
    }
}

} // namespace quillmar
