#pragma once

#include "base/EnumTable.h"
#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The web service's one refusal of the browser extension's nonce request; any other code falls back
// to the transport's general errors.
enum class BrowserExtensionAPIErrorCode {
    frozenKeyAccessDenied,
};

template <>
inline constexpr auto enumTable<BrowserExtensionAPIErrorCode> = makeEnumTable<BrowserExtensionAPIErrorCode, int>(
    u"BrowserExtensionAPIErrorCode",
    {
        { BrowserExtensionAPIErrorCode::frozenKeyAccessDenied, -43, u"Frozen Key Access Denied" },
    });

class BrowserExtensionAPIError : public StatusCodeError<BrowserExtensionAPIError, BrowserExtensionAPIErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    // No banner title of its own.
    static constexpr QStringView Title = u"";
};

} // namespace quillmar
