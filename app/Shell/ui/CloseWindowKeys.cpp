#include "app/Shell/ui/CloseWindowKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace quillmar {

void CloseWindowKeys::install(QWidget* content)
{
    // The desktop's close keys (Ctrl+W) are the application's Close Window command, which every window
    // of the application takes; a second shortcut on the same keys would make both ambiguous.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), content);
    shortcut->setObjectName(QStringLiteral("closeWindowKeys"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, content, [content] { content->window()->close(); });
}

} // namespace quillmar
