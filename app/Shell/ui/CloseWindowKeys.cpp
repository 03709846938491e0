#include "app/Shell/ui/CloseWindowKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace quillmar {

void CloseWindowKeys::install(QWidget* content)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    for (const QKeySequence& key : { QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape) }) {
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    auto* shortcut = new QShortcut(content);
    shortcut->setObjectName(QStringLiteral("closeWindowKeys"));
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, content, [content] { content->window()->close(); });
}

} // namespace quillmar
