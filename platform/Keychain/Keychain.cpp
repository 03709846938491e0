#include "platform/Keychain/Keychain.h"

#include "base/QMLogger.h"

namespace quillmar::platform {

bool Keychain::clear() noexcept
{
    try {
        removeAll();
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<QMap<QString, QByteArray>> Keychain::getAllItems() const noexcept
{
    try {
        QMap<QString, QByteArray> items;
        for (const QString& key : allKeys()) {
            // An item deleted between the listing and the read is simply no longer there.
            if (std::optional<QByteArray> bytes = data(key)) {
                items.insert(key, *bytes);
            }
        }
        return items;
    } catch (const KeychainError& error) {
        QMLogger::generic().error(u"Failed to retrieve all keychain items: %d", { error.code() });
        return std::nullopt;
    } catch (...) {
        QMLogger::generic().error(u"Failed to retrieve all keychain items: %d", { 0 });
        return std::nullopt;
    }
}

} // namespace quillmar::platform
