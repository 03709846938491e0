#pragma once

#include "base/EnumTable.h"
#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes that any endpoint of the web service may answer with.
enum class APIErrorCode {
    success,
    mySQLConnectionError,
    mySQLInternalFailure,
    rateLimitReached,
    invalidRequest,
};

// Each code's raw value is the service's status code; its text is the error's description.
template <>
inline constexpr auto enumTable<APIErrorCode> = makeEnumTable<APIErrorCode, int>(u"APIErrorCode",
    {
        { APIErrorCode::success, 0, u"Success" },
        { APIErrorCode::mySQLConnectionError, -11, u"Internal Server Error -11" },
        { APIErrorCode::mySQLInternalFailure, -12, u"Internal Server Error -12" },
        { APIErrorCode::rateLimitReached, -36, u"Rate Limit Reached. Try Again Later" },
        { APIErrorCode::invalidRequest, -64, u"Invalid Request" },
    });

class APIError : public StatusCodeError<APIError, APIErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"Server Error";
};

} // namespace quillmar
