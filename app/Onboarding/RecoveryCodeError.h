#pragma once

#include <QString>

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// Why no recovery code could be made on this computer.
enum class RecoveryCodeErrorCode {
    // The computer holds no key data for the account, so there is no KEK to seal under a code.
    noCachedKeyData,
};

template <>
inline constexpr auto enumTable<RecoveryCodeErrorCode> = makeEnumTable<RecoveryCodeErrorCode, int>(
    u"RecoveryCodeErrorCode",
    {
        { RecoveryCodeErrorCode::noCachedKeyData, 0,
            u"This computer holds no key data for this account. Sign in with your key first." },
    });

class RecoveryCodeError : public CodedError<RecoveryCodeErrorCode> {
public:
    explicit RecoveryCodeError(RecoveryCodeErrorCode code)
        : CodedError(code, enumText(code))
    {
    }

    QString errorTitle() const override { return QStringLiteral("Recovery Code"); }
};

} // namespace quillmar
