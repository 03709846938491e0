#include "core/DesignKit/ui/ReturnPresser.h"

#include <QKeyEvent>
#include <QPushButton>

namespace quillmar {

ReturnPresser::ReturnPresser(QPushButton* button)
    : QObject(button)
    , m_button(button)
{
}

void ReturnPresser::install(QPushButton* button)
{
    button->installEventFilter(new ReturnPresser(button));
}

bool ReturnPresser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillmar
