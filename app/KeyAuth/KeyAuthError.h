#pragma once

#include <optional>

#include "base/EnumTable.h"

namespace quillmar {

// The outcome of one key-command write, and the ATT error by which this computer answers a phone
// key's write with it. Not an exception: the request handlers return it.
enum class KeyAuthError { success, lockNotFound, insufficientEncryption, wrongState, unlikelyError, notSupported };

template <>
inline constexpr auto enumTable<KeyAuthError> = makeEnumTable<KeyAuthError, int>(u"KeyAuthError",
    { { KeyAuthError::success, 0, u"Success" }, { KeyAuthError::lockNotFound, 1, u"Lock Not Found" },
        { KeyAuthError::insufficientEncryption, 2, u"Insufficient Encryption" },
        { KeyAuthError::wrongState, 3, u"Wrong State" }, { KeyAuthError::unlikelyError, 4, u"Unlikely Error" },
        { KeyAuthError::notSupported, 5, u"Not Supported" } });

// The ATT error code a write request is answered with.
int attErrorCode(KeyAuthError error);
// The outcome a write error from a phone key stands for. ATT 17 (insufficient resources) is what we
// answer for a wrong state, but phones send it for their own reasons too, so it never reads back as one.
std::optional<KeyAuthError> keyAuthErrorFromAttCode(int code);

} // namespace quillmar
