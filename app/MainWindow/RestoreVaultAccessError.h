#pragma once

#include <QString>

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// Why the vault could not be opened again after the account password was confirmed.
enum class RestoreVaultAccessErrorCode {
    // The user has no key material here and this computer holds no key data for the account: the
    // vault key cannot be opened, and reloading would only ask for the password again.
    noCachedKeyData,
    // This computer's lock id could not be read from the keychain.
    noLocalLockId,
};

template <>
inline constexpr auto enumTable<RestoreVaultAccessErrorCode> = makeEnumTable<RestoreVaultAccessErrorCode, int>(
    u"RestoreVaultAccessErrorCode",
    {
        { RestoreVaultAccessErrorCode::noCachedKeyData, 0,
            u"This computer holds no key data for this account. Sign in with your key or your recovery code." },
        { RestoreVaultAccessErrorCode::noLocalLockId, 1, u"This computer's lock id could not be read." },
    });

class RestoreVaultAccessError : public CodedError<RestoreVaultAccessErrorCode> {
public:
    explicit RestoreVaultAccessError(RestoreVaultAccessErrorCode code)
        : CodedError(code, enumText(code))
    {
    }

    QString errorTitle() const override { return QStringLiteral("Vault Access"); }
};

} // namespace quillmar
