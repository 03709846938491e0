#pragma once

#include <memory>

#include <QDBusConnection>

#include "platform/Ipc/IpcTrust.h"
#include "platform/LegacyCleanup/LegacyCleanup.h"

namespace quillmar::platform {

class IpcPeerIdentities;
class SystemKeychain;

// The clean-up on this desktop: deletes the keychain daemon's items from the Secret Service (a locked
// store is an error, never a prompt), then stops the daemon that owns its bus name with SIGTERM,
// through a process handle taken before its identity is checked, and only when it is this user's
// trusted daemon program. No daemon on the bus is nothing to stop.
class DaemonLegacyCleanup : public LegacyCleanup {
public:
    DaemonLegacyCleanup(std::shared_ptr<SystemKeychain> keychain, QDBusConnection bus,
        std::shared_ptr<IpcPeerIdentities> identities, IpcTrust trust);

    // On the session bus and the desktop's store, trusting the installed (and built) daemon.
    static std::unique_ptr<LegacyCleanup> make();

    Result run() override;

private:
    // Empty when the daemon is stopped or was not running; otherwise why it was not stopped.
    QString stopDaemon();

    std::shared_ptr<SystemKeychain> m_keychain;
    QDBusConnection m_bus;
    std::shared_ptr<IpcPeerIdentities> m_identities;
    IpcTrust m_trust;
};

} // namespace quillmar::platform
