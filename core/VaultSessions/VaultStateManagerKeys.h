#pragma once

#include <QStringView>

// Names of the application-wide notifications of the vault state polling.
namespace quillmar::VaultStateNotifications {

// A user's pending group share requests changed. The posting object is a `VaultStateBox` holding
// the vault state that carries the new requests (its `userId` names the user); no details.
inline constexpr QStringView groupShareRequestUpdated = u"groupShareRequestUpdated";

} // namespace quillmar::VaultStateNotifications
