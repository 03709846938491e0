#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// The statuses a signature check reports when it could not come to a verdict at all (as opposed to
// "the signature does not match"). Codes and names are those the web service's other clients use,
// so a log line reads the same on every platform.
enum class CryptoStatus {
    paramError,
    bufferTooSmall,
    memoryFailure,
    alignmentError,
    decodeError,
    unimplemented,
    overflow,
    rngFailure,
    unspecifiedError,
    callSequenceError,
    keySizeError,
    invalidKey,
};

template <>
inline constexpr auto enumTable<CryptoStatus> = makeEnumTable<CryptoStatus, int>(u"CryptoStatus",
    {
        { CryptoStatus::paramError, -4300, u"paramError" },
        { CryptoStatus::bufferTooSmall, -4301, u"bufferTooSmall" },
        { CryptoStatus::memoryFailure, -4302, u"memoryFailure" },
        { CryptoStatus::alignmentError, -4303, u"alignmentError" },
        { CryptoStatus::decodeError, -4304, u"decodeError" },
        { CryptoStatus::unimplemented, -4305, u"unimplemented" },
        { CryptoStatus::overflow, -4306, u"overflow" },
        { CryptoStatus::rngFailure, -4307, u"rngFailure" },
        { CryptoStatus::unspecifiedError, -4308, u"unspecifiedError" },
        { CryptoStatus::callSequenceError, -4309, u"callSequenceError" },
        { CryptoStatus::keySizeError, -4310, u"keySizeError" },
        { CryptoStatus::invalidKey, -4311, u"invalidKey" },
    });

// A status of the signature check; its text is "<code> (<name>)", e.g. "-4311 (invalidKey)".
class CryptoStatusError : public CodedError<CryptoStatus> {
public:
    explicit CryptoStatusError(Code code)
        : CodedError(code, describe(code))
    {
    }

    static QString describe(Code code)
    {
        return QString::number(rawValue(code)) + QStringLiteral(" (") + enumText(code) + u')';
    }
};

} // namespace quillmar
