#pragma once

#include <memory>

#include <QSet>

#include "app/BridgeServers/PortVerifierProtocol.h"

namespace quillmar {

// The rules of the legacy Safari port: the legacy Safari extension's origin and the port's own
// address; the peer must be our Safari extension host, recognised by its file (device and inode).
class SafariVerifier final : public PortVerifierProtocol {
public:
    // `teamId` is written in lower case into the legacy origin.
    SafariVerifier(const QString& teamId, QString extensionHostPath);

    bool isValid(const QString& origin) override;
    std::optional<QString> validatedBrowserName(const platform::ExecutableIdentity& running) override;

    const QSet<QString>& extensionIds() const { return m_extensionIds; }

private:
    QSet<QString> m_extensionIds;
    QString m_extensionHostPath;
};

} // namespace quillmar
