#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "platform/Keychain/Keychain.h"

namespace quillmar::platform {

// Builds the keychain of the running desktop for `service` and `accessGroup`, and logs the choice.
std::unique_ptr<Keychain> makeKeychain(const QString& service, const std::optional<QString>& accessGroup);

} // namespace quillmar::platform
