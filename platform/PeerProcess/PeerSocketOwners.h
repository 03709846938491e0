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
    // Another process traces it ("TracerPid:" not 0), or it is stopped ("State:" t or T). A program
    // held still at its exec has run none of its code, and its tracer can act through it.
    bool tracedOrStopped = false;
};

// A process of our user whose descriptors cannot be listed: it made itself non-dumpable, as a
// browser's sandboxed helpers and a few agents do. It may hold the socket without our seeing it.
struct PeerHiddenProcess {
    qint64 pid = -1;
    // Its parent, that one's parent and so on, nearest first, each with its program as far as it can
    // be read (the same facts as for a holder).
    QList<PeerSocketHolder> ancestors;
};

// What the system says about the client's end of one loopback TCP connection.
struct PeerSocketOwners {
    // The owner of the client end's socket; none when no such socket exists on this computer.
    std::optional<quint32> socketUid;
    quint64 socketInode = 0;
    // Our user's processes that hold that socket.
    QList<PeerSocketHolder> holders;
    // Our user's processes that might hold it unseen, as of the same reading.
    QList<PeerHiddenProcess> hidden {};
};

} // namespace quillmar::platform
