#pragma once

#include "base/Error.h"

namespace quillmar {

enum class CachedKeyDataErrorCode { userIsNotKey };

// Why a key's cached data could not be made.
class CachedKeyDataError : public CodedError<CachedKeyDataErrorCode> {
public:
    explicit CachedKeyDataError(Code code)
        : CodedError(code, QStringLiteral("The account has no key."))
    {
    }
};

} // namespace quillmar
