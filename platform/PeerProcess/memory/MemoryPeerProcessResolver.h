#pragma once

#include <QHash>
#include <QMutex>

#include "platform/PeerProcess/PeerProcessResolver.h"

namespace quillmar::platform {

// Scripted owners by peer port: tests say which user and program stand behind a client.
class MemoryPeerProcessResolver final : public PeerProcessResolver {
public:
    explicit MemoryPeerProcessResolver(quint32 uid = 1000)
        : m_uid(uid)
    {
    }

    void setOwners(quint16 peerPort, PeerSocketOwners owners)
    {
        const QMutexLocker lock(&m_mutex);
        m_owners.insert(peerPort, std::move(owners));
    }

    // One holder of our user running `executable`.
    void setProgram(quint16 peerPort, qint64 pid, ExecutableIdentity executable)
    {
        setOwners(peerPort, { m_uid, peerPort, { PeerSocketHolder { pid, std::move(executable), false } } });
    }

    PeerSocketOwners resolve(const SocketEndpoints& endpoints) const override
    {
        const QMutexLocker lock(&m_mutex);
        return m_owners.value(endpoints.peerPort);
    }

    quint32 currentUid() const override { return m_uid; }

private:
    quint32 m_uid;
    mutable QMutex m_mutex;
    QHash<quint16, PeerSocketOwners> m_owners;
};

} // namespace quillmar::platform
