#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>

class QAction;

namespace quillmar {

class NotificationCenter;
class VaultObject;

// The password commands of the Edit menu as actions, placed after its standard items by whoever
// builds the menu bar. Each posts its command's notification with the focused item as object; the
// detail model of that item does the work. Titles and enabling follow the focused item and whether
// any account exists (`refresh` after either changes).
class PasswordMenuCommands : public QObject {
    Q_OBJECT

public:
    PasswordMenuCommands(
        NotificationCenter& notifications, std::function<bool()> hasAnyUser, QObject* parent = nullptr);

    // Search, separator, favourite, edit, delete, separator, share.
    const QList<QAction*>& actions() const { return m_actions; }
    QAction* action(const QString& name) const;

    const std::shared_ptr<VaultObject>& focusedObject() const { return m_focused; }
    // Until the main window publishes its selected item, its owner (or a test) sets it here.
    void setFocusedObject(std::shared_ptr<VaultObject> object);
    void refresh();

private:
    NotificationCenter& m_notifications;
    std::function<bool()> m_hasAnyUser;
    std::shared_ptr<VaultObject> m_focused;
    QList<QAction*> m_actions;
};

} // namespace quillmar
