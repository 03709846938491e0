#pragma once

#include <array>
#include <utility>

#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The codes that any endpoint of the web service may answer with.
enum class APIErrorCode {
    Success = 0,
    MySQLConnectionError = -11,
    MySQLInternalFailure = -12,
    RateLimitReached = -36,
    InvalidRequest = -64,
};

class APIError : public StatusCodeError<APIError, APIErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"Server Error";
    static constexpr std::array<std::pair<Code, QStringView>, 5> Descriptions{{
        {Code::Success, u"Success"},
        {Code::MySQLConnectionError, u"Internal Server Error -11"},
        {Code::MySQLInternalFailure, u"Internal Server Error -12"},
        {Code::RateLimitReached, u"Rate Limit Reached. Try Again Later"},
        {Code::InvalidRequest, u"Invalid Request"},
    }};
};

} // namespace quillmar
