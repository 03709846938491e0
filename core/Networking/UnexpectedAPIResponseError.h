#pragma once

#include "base/Error.h"
#include "base/SourceLocation.h"

namespace quillmar {

// A status code that neither the request's own error type nor `APIError` knows. Making one writes a
// fault line naming the place that raised it.
class UnexpectedAPIResponseError : public Error {
public:
    explicit UnexpectedAPIResponseError(int status, SourceLocation location = SourceLocation::current());

    int status() const { return m_status; }
    QString errorTitle() const override;

    friend bool operator==(const UnexpectedAPIResponseError& a, const UnexpectedAPIResponseError& b)
    {
        return a.m_status == b.m_status;
    }

private:
    int m_status;
};

} // namespace quillmar
