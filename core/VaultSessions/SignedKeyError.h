#pragma once

#include <optional>

#include "base/EnumTable.h"
#include "base/Error.h"
#include "core/Crypto/CryptoStatusError.h"

namespace quillmar {

enum class SignedKeyErrorCode {
    failedToVerifyKey,
    noSignedKey,
    invalidPublicKey,
};

template <>
inline constexpr auto enumTable<SignedKeyErrorCode> = makeEnumTable<SignedKeyErrorCode, int>(u"SignedKeyError",
    {
        { SignedKeyErrorCode::failedToVerifyKey, 0, u"Failed to verify key" },
        { SignedKeyErrorCode::noSignedKey, 1, u"No signed key found" },
        { SignedKeyErrorCode::invalidPublicKey, 2, u"Invalid public key" },
    });

// Why a recipient's public key was not used: the web service vouches for no key, the key's
// signature does not match, or the check could not be made (with the crypto status when there is one).
class SignedKeyError : public CodedError<SignedKeyErrorCode> {
public:
    explicit SignedKeyError(Code code, std::optional<CryptoStatus> status = std::nullopt)
        : CodedError(code, text(code, status))
        , m_status(status)
    {
    }

    std::optional<CryptoStatus> status() const { return m_status; }

private:
    static QString text(Code code, std::optional<CryptoStatus> status)
    {
        if (!status) {
            return enumText(code);
        }
        return enumText(code) + QStringLiteral(": ") + CryptoStatusError::describe(*status);
    }

    std::optional<CryptoStatus> m_status;
};

} // namespace quillmar
