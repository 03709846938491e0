#pragma once

#include <optional>

#include <QtGlobal>

#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar::platform {

// Who is at the other end of a bus connection, as the bus daemon and the kernel tell it: the user, the
// process (none when the daemon does not know it) and that process's program file.
struct IpcPeerIdentity {
    quint32 uid = 0;
    std::optional<qint64> pid;
    // None when the program cannot be read.
    std::optional<ExecutableIdentity> executable;
    // The program file was replaced after the process started (an upgrade): it is no longer the
    // file that was trusted, so it is refused until restarted.
    bool executableReplaced = false;
};

// Looks up the identity behind a unique bus name.
class IpcPeerIdentities {
public:
    virtual ~IpcPeerIdentities() = default;

    // None when the bus does not know the name (it left, or it never was).
    virtual std::optional<IpcPeerIdentity> identityOf(const QString& uniqueName) const = 0;
};

} // namespace quillmar::platform
