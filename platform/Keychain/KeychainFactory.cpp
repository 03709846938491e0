#include "platform/Keychain/KeychainFactory.h"

#include "base/QMLogger.h"
#include "platform/Keychain/linux/SecretServiceKeychain.h"

namespace quillmar::platform {

std::shared_ptr<Keychain> makeKeychain(const QString& service, const std::optional<QString>& accessGroup)
{
    // The Secret Service is the only backend that keeps secrets safe between runs; when it is
    // missing the calls fail and say so, rather than falling back to an unprotected store.
    QMLogger::generic().info(u"Keychain backend: Secret Service for %{public}s", { service });
    return std::make_shared<SecretServiceKeychain>(service, accessGroup);
}

} // namespace quillmar::platform
