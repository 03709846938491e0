#pragma once

#include <memory>

#include <QSet>

#include "app/BridgeServers/FirefoxVerifier.h"
#include "app/BridgeServers/PortVerifierProtocol.h"

namespace quillmar {

namespace platform {
class ExecutableTrust;
} // namespace platform

// The rules of the encrypted port and the legacy browser port: our Chrome extensions' exact origins,
// our Firefox extensions through the profiles' UUIDs, any Safari web extension; peers must run a
// trusted browser program.
class PortVerifier final : public PortVerifierProtocol {
public:
    PortVerifier(QSet<QString> extensionIds, std::unique_ptr<FirefoxVerifier> firefoxVerifier,
        std::shared_ptr<const platform::ExecutableTrust> trust);

    bool isValid(const QString& origin) override;
    std::optional<QString> validatedBrowserName(const platform::ExecutableIdentity& running) override;
    QList<std::optional<QString>> validatedBrowserNames(const QList<platform::ExecutableIdentity>& running) override;

    static QString browserName(const QString& path);

private:
    static std::optional<QString> nameIfTrusted(
        const platform::ExecutableIdentity& running, const QList<platform::ExecutableIdentity>& trusted);

    QSet<QString> m_extensionIds;
    std::unique_ptr<FirefoxVerifier> m_firefoxVerifier;
    std::shared_ptr<const platform::ExecutableTrust> m_trust;
};

} // namespace quillmar
