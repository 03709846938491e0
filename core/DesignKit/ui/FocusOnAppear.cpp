#include "core/DesignKit/ui/FocusOnAppear.h"

#include <QEvent>
#include <QWidget>

namespace quillmar {

FocusOnAppear::FocusOnAppear(QWidget* field, FocusOnAppearConfigration configuration)
    : QObject(field)
    , m_field(field)
    , m_configuration(configuration)
{
    field->installEventFilter(this);
    if (field->isVisible()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

bool FocusOnAppear::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::Show) {
        // Only the first appearance; later the user's own focus movements win.
        m_field->removeEventFilter(this);
        m_field->setFocus(Qt::OtherFocusReason);
    }
    return QObject::eventFilter(watched, event);
}

FocusOnAppear* focusOnAppear(QWidget* field, FocusOnAppearConfigration configuration)
{
    return new FocusOnAppear(field, configuration);
}

} // namespace quillmar
