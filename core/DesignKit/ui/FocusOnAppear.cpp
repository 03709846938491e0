#include "core/DesignKit/ui/FocusOnAppear.h"

#include <QEvent>
#include <QWidget>

namespace quillmar {

FocusOnAppear::FocusOnAppear(
    QWidget* field, FocusOnAppearConfigration configuration, std::optional<FocusBinding> binding)
    : QObject(field)
    , m_field(field)
    , m_configuration(configuration)
    , m_binding(std::move(binding))
{
    field->installEventFilter(this);
    if (field->isVisible()) {
        m_appeared = true;
        if (shouldFocus()) {
            field->setFocus(Qt::OtherFocusReason);
        }
    }
}

bool FocusOnAppear::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Show:
        // Only the first appearance; later the user's own focus movements win.
        if (!m_appeared) {
            m_appeared = true;
            if (shouldFocus()) {
                m_field->setFocus(Qt::OtherFocusReason);
            }
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (m_binding && m_binding->focusChanged) {
            m_binding->focusChanged(event->type() == QEvent::FocusIn);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

FocusOnAppear* focusOnAppear(QWidget* field, FocusOnAppearConfigration configuration)
{
    return new FocusOnAppear(field, configuration);
}

FocusOnAppear* focusOnAppear(QWidget* field, FocusBinding binding, FocusOnAppearConfigration configuration)
{
    return new FocusOnAppear(field, configuration, std::move(binding));
}

} // namespace quillmar
