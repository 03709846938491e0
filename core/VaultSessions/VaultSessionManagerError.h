#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// Why a user's vault cannot be reached: the web service wants the user to sign in again, or none of
// the user's credentials opens the vault key.
enum class VaultSessionManagerErrorCode {
    needLogin,
    noKey,
};

template <>
inline constexpr auto enumTable<VaultSessionManagerErrorCode> = makeEnumTable<VaultSessionManagerErrorCode, int>(
    u"VaultSessionManagerError",
    {
        { VaultSessionManagerErrorCode::needLogin, 0, u"Please sign in again to open your vault." },
        { VaultSessionManagerErrorCode::noKey, 1, u"None of your keys can open your vault." },
    });

class VaultSessionManagerError : public CodedError<VaultSessionManagerErrorCode> {
public:
    explicit VaultSessionManagerError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
