#pragma once

#include <QStringView>

// Names of the application-wide notifications about a user's vault items; the posting object is the
// `User` (nothing once the user is gone).
namespace quillmar::VaultSessionNotifications {

// A full load of the user's items finished; no details.
inline constexpr QStringView getAllVaultObjects = u"getAllVaultObjects";
// Items were fetched, changed or removed; details under `credIds`.
inline constexpr QStringView updateVaultObjects = u"updateVaultObjects";
// The users of one item changed: one entry, the item id's UUID text mapped to the
// `VaultState::ChangeStatus` of that share.
inline constexpr QStringView updateVaultObjectUsers = u"updateVaultObjectUsers";
// The item ids concerned, a `QList<VaultObjectId>`.
inline constexpr QStringView credIdsKey = u"credIds";

} // namespace quillmar::VaultSessionNotifications
