#pragma once

#include <QString>

#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar::platform {

// The local program a connection was verified to come from: its name for logs and handlers, the
// process that held the client's socket when it was checked, and that process's program file.
struct VerifiedPeer {
    QString name;
    qint64 pid = -1;
    ExecutableIdentity program;
};

} // namespace quillmar::platform
