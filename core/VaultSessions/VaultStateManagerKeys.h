#pragma once

#include <QStringView>

// Names of the application-wide notifications of the vault state polling.
namespace quillmar::VaultStateNotifications {

// A user's pending group share requests changed. The posting object is the `User`, whose
// `groupShareRequest()` holds the vault state that carries the new requests; no details.
inline constexpr QStringView groupShareRequestUpdated = u"groupShareRequestUpdated";

} // namespace quillmar::VaultStateNotifications
