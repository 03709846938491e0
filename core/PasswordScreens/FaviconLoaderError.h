#pragma once

#include "base/Error.h"

namespace quillmar {

// The favicon loader's own failures.
enum class FaviconLoaderErrorCode {
    // A site whose last load failed in an earlier run; the text is that failure's description.
    imageLoadingWasFailed,
    // The service answered with neither an image nor an error, or there is no cache folder.
    logicError,
    // A stored icon file no longer has the digest recorded for it.
    invalidSHA1,
    // Bytes that should be an icon do not decode as an image.
    dataCorrupted,
};

class FaviconLoaderError : public CodedError<FaviconLoaderErrorCode> {
public:
    using CodedError::CodedError;

    static FaviconLoaderError imageLoadingWasFailed(const QString& description)
    {
        return { Code::imageLoadingWasFailed, description };
    }
    static FaviconLoaderError logicError()
    {
        return { Code::logicError, QStringLiteral("The icon service gave no icon and no error.") };
    }
    static FaviconLoaderError invalidSHA1()
    {
        return { Code::invalidSHA1, QStringLiteral("The stored icon does not match its digest.") };
    }
    static FaviconLoaderError dataCorrupted()
    {
        return { Code::dataCorrupted, QStringLiteral("The icon data is not an image.") };
    }
};

} // namespace quillmar
