#pragma once

#include <QDBusConnection>

#include "platform/Ipc/IpcPeerIdentity.h"

namespace quillmar::platform {

// The bus daemon's credentials of a connection (GetConnectionCredentials: its user and process) and
// the process's program from /proc.
class DBusPeerIdentities : public IpcPeerIdentities {
public:
    explicit DBusPeerIdentities(QDBusConnection bus);

    std::optional<IpcPeerIdentity> identityOf(const QString& uniqueName) const override;

private:
    QDBusConnection m_bus;
};

} // namespace quillmar::platform
