#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QVariant>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar::BridgeNotifications {

// Posted by the vault sessions when items change; its user info's "credIds" lists the changed ids.
inline const QString updateVaultObjects = QStringLiteral("updateVaultObjects");
inline const QString credIdsKey = QStringLiteral("credIds");

// The ids of "credIds" when it holds the list of item ids the vault sessions announce; none for
// anything else.
inline std::optional<QList<VaultObjectId>> changedIds(const QVariantMap& userInfo)
{
    const QVariant ids = userInfo.value(credIdsKey);
    if (ids.metaType() != QMetaType::fromType<QList<VaultObjectId>>()) {
        return std::nullopt;
    }
    return ids.value<QList<VaultObjectId>>();
}

} // namespace quillmar::BridgeNotifications
