#pragma once

#include <memory>

#include <QDBusConnection>

#include "platform/FaviconService/FaviconService.h"
#include "platform/FaviconService/FaviconServiceError.h"
#include "platform/Ipc/IpcTrust.h"

namespace quillmar::platform {

class IpcPeerIdentities;

// The icon service over the session bus. Each request starts the service if needed (bus activation),
// checks the process that owns its name against `trust`, and calls only that checked unique name,
// so a program that took the name meanwhile is never asked. A request that gets no answer in 30 s
// fails, as does one without a bus, without the service or with an untrusted owner.
class DBusFaviconService : public FaviconService {
public:
    static constexpr int CallTimeoutMs = 30000;

    // Client-side failure codes (domain FaviconServiceError::ClientDomain); none says anything
    // about the site.
    enum ClientCode { NoBus = 1, NoService = 2, Untrusted = 3, NoReply = 4, BadReply = 5 };

    DBusFaviconService(QDBusConnection bus, std::shared_ptr<IpcPeerIdentities> identities, IpcTrust trust);

    QCoro::Task<QByteArray> loadImage(QString host) override;

    // The error a bus error reply stands for.
    static FaviconServiceError errorOf(const QString& name, const QString& message);

private:
    QCoro::Task<QString> checkedOwner();

    QDBusConnection m_bus;
    std::shared_ptr<IpcPeerIdentities> m_identities;
    IpcTrust m_trust;
    // The owner already checked; another owner is checked again.
    QString m_checkedOwner;
};

} // namespace quillmar::platform
