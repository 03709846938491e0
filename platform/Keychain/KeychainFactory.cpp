#include "platform/Keychain/KeychainFactory.h"

#include "base/QMLogger.h"
#include "platform/Keychain/linux/SecretServiceKeychain.h"

namespace quillmar::platform {

std::unique_ptr<Keychain> makeKeychain(const QString& service, const std::optional<QString>& accessGroup)
{
    // The Secret Service is the only backend that keeps secrets safe between runs; when it is
    // missing the calls fail and say so, rather than falling back to an unprotected store.
    QMLogger::generic().info(
        u"Keychain backend: Secret Service for %{public}s (the only one that keeps secrets between runs)", { service });
    return std::make_unique<SecretServiceKeychain>(service, accessGroup);
}

} // namespace quillmar::platform
