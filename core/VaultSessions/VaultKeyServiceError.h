#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// The vault key service's own failures; every other failure of its operations is the web service's,
// the transport's or the cipher's, passed on unchanged.
enum class VaultKeyServiceErrorCode {
    // The service's pairing key could not be read, or no key could be agreed with it.
    failedToCreatePairingKey,
    // The web service still knew no vault key for the key after the last retry.
    failedToGetVaultKey,
};

template <>
inline constexpr auto enumTable<VaultKeyServiceErrorCode> = makeEnumTable<VaultKeyServiceErrorCode, int>(
    u"VaultKeyServiceError",
    {
        { VaultKeyServiceErrorCode::failedToCreatePairingKey, 0, u"failedToCreatePairingKey" },
        { VaultKeyServiceErrorCode::failedToGetVaultKey, 1, u"failedToGetVaultKey" },
    });

// No text of its own beyond the case: the callers show their own message around it.
class VaultKeyServiceError : public CodedError<VaultKeyServiceErrorCode> {
public:
    explicit VaultKeyServiceError(Code code)
        : CodedError(code, enumText(code))
    {
    }

    friend bool operator==(const VaultKeyServiceError& a, const VaultKeyServiceError& b)
    {
        return a.code() == b.code();
    }
};

} // namespace quillmar
