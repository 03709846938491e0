#pragma once

#include <QString>

namespace quillmar::BridgeNotifications {

// Posted by the vault sessions when items change; its user info's "credIds" lists the changed ids.
inline const QString updateVaultObjects = QStringLiteral("updateVaultObjects");
inline const QString credIdsKey = QStringLiteral("credIds");

} // namespace quillmar::BridgeNotifications
