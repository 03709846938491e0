#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "platform/Ipc/IpcPeerIdentity.h"

namespace quillmar::platform {

// Which bus peers a product process talks to: processes of the same user running one of the
// trusted program files (the very file, by device and inode, not a copy or a file of that name).
// Decided per unique name, from the credentials of the live connection.
class IpcTrust {
public:
    IpcTrust(quint32 uid, QStringList trustedPaths);

    // None when `identity` is trusted; otherwise the log line that says why it is refused:
    // "Rejecting remote process <pid>" without a process, else "Rejecting remote process <program>"
    // ("Unknown Id" when the program cannot be read).
    std::optional<QString> rejection(const std::optional<IpcPeerIdentity>& identity) const;

    const QStringList& trustedPaths() const { return m_trustedPaths; }

private:
    quint32 m_uid;
    QStringList m_trustedPaths;
};

} // namespace quillmar::platform
