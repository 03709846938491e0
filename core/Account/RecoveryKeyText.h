#pragma once

#include <optional>

#include <QString>

#include "core/Crypto/AesKeys.h"

// The text forms of an account's recovery key, which its owner writes down and types back.
namespace quillmar {

// One line of upper-case hex in groups of four digits: "0A1B-2C3D-…" (39 characters for 16 bytes).
QString prettyString(const RecoveryKey& key);

// The same groups on two lines, the first eight bytes on the first.
QString displayString(const RecoveryKey& key);

// Reads what the owner typed: either case, with or without dashes, blanks and line breaks, and with
// the letters O, I and L in place of the digits they look like, and with digits of any script or in
// full width; any other letter that is no hex digit
// makes the code unreadable, while other characters only separate digits. Nothing unless it gives
// 16 bytes.
std::optional<RecoveryKey> recoveryKeyFromCode(const QString& code);

} // namespace quillmar
