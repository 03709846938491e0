#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

enum class VaultPasskeyErrorCode { relyingPartyMismatch, missingCredentialId };

template <>
inline constexpr auto enumTable<VaultPasskeyErrorCode> = makeEnumTable<VaultPasskeyErrorCode, int>(u"VaultPasskeyError",
    {
        { VaultPasskeyErrorCode::relyingPartyMismatch, 0, u"The passkey does not belong to this site." },
        { VaultPasskeyErrorCode::missingCredentialId, 1, u"The passkey has no valid identifier." },
    });

// A stored passkey that cannot answer a sign-in request.
class VaultPasskeyError : public CodedError<VaultPasskeyErrorCode> {
public:
    explicit VaultPasskeyError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
