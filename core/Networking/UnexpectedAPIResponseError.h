#pragma once

#include <source_location>

#include "base/Error.h"

namespace quillmar {

// A status code that neither the request's own error type nor `APIError` knows. Making one writes a
// fault line naming the place that raised it.
class UnexpectedAPIResponseError : public Error {
public:
    explicit UnexpectedAPIResponseError(int status, std::source_location location = std::source_location::current());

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
