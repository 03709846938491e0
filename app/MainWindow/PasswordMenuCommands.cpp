#include "app/MainWindow/PasswordMenuCommands.h"

#include <QAction>

#include "app/MainWindow/PasswordMenuEntries.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

PasswordMenuCommands::PasswordMenuCommands(
    NotificationCenter& notifications, std::function<bool()> hasAnyUser, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_hasAnyUser(std::move(hasAnyUser))
{
    int section = 0;
    for (const PasswordMenuEntries::Entry& entry : PasswordMenuEntries::entries(false, nullptr)) {
        if (section != 0 && entry.section != section) {
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            m_actions.append(separator);
        }
        section = entry.section;
        auto* action = new QAction(entry.title, this);
        action->setObjectName(entry.name);
        if (entry.alternateShortcut.isEmpty()) {
            action->setShortcut(entry.shortcut);
        } else {
            action->setShortcuts({ entry.shortcut, entry.alternateShortcut });
        }
        const QString name = entry.name;
        connect(action, &QAction::triggered, this, [this, name] { m_notifications.post(name, m_focused.get()); });
        m_actions.append(action);
    }
    refresh();
}

QAction* PasswordMenuCommands::action(const QString& name) const
{
    for (QAction* action : m_actions) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

void PasswordMenuCommands::setFocusedObject(std::shared_ptr<VaultObject> object)
{
    if (m_focused) {
        disconnect(m_focused.get(), nullptr, this, nullptr);
    }
    m_focused = std::move(object);
    if (m_focused) {
        // Its users decide "Remove Share" or "Delete Password" and whether editing and sharing are allowed.
        connect(m_focused.get(), &VaultObject::usersChanged, this, &PasswordMenuCommands::refresh);
    }
    refresh();
}

void PasswordMenuCommands::refresh()
{
    const bool hasAnyUser = m_hasAnyUser && m_hasAnyUser();
    for (const PasswordMenuEntries::Entry& entry : PasswordMenuEntries::entries(hasAnyUser, m_focused.get())) {
        if (QAction* shown = action(entry.name)) {
            shown->setText(entry.title);
            shown->setEnabled(entry.enabled);
        }
    }
}

} // namespace quillmar
