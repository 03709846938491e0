#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>

#include "platform/Session/SessionLock.h"

namespace quillmar::platform {

// The lock of this login session through logind (the session `GetSession("auto")` names: its
// "LockedHint", `Lock()` and `Unlock()`, and its manager's idle inhibitors); where logind does not
// answer, the desktop's org.freedesktop.ScreenSaver (`GetActive`, `Lock`), which neither unlocks nor
// inhibits. Lives on the thread that calls it.
class DBusSessionLock : public SessionLock {
public:
    DBusSessionLock(QDBusConnection systemBus, QDBusConnection sessionBus);

    QCoro::Task<std::optional<bool>> isLocked() override;
    QCoro::Task<bool> lock() override;
    QCoro::Task<std::optional<QString>> unlock() override;
    QCoro::Task<std::unique_ptr<IdleInhibitor>> inhibitIdle(QString who, QString why) override;

private:
    // This session's object path, asked once and then kept; none when logind does not answer.
    QCoro::Task<std::optional<QString>> sessionPath();

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    std::optional<QString> m_sessionPath;
};

} // namespace quillmar::platform
