#pragma once

#include <QString>

namespace quillmar::platform {

// The local program a connection was verified to come from: its name for logs and handlers, and the
// process that held the client's socket when it was checked.
struct VerifiedPeer {
    QString name;
    qint64 pid = -1;
};

} // namespace quillmar::platform
