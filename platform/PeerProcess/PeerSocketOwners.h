#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar::platform {

// One process of our user that holds the client's socket.
struct PeerSocketHolder {
    qint64 pid = -1;
    // None when the process's program cannot be read (it ended, or it is not ours to inspect).
    std::optional<ExecutableIdentity> executable;
    // The program file was replaced after the process started (a browser updated while running).
    bool executableReplaced = false;
};

// What the system says about the client's end of one loopback TCP connection.
struct PeerSocketOwners {
    // The owner of the client end's socket; none when no such socket exists on this computer.
    std::optional<quint32> socketUid;
    quint64 socketInode = 0;
    // Our user's processes that hold that socket.
    QList<PeerSocketHolder> holders;
};

} // namespace quillmar::platform
