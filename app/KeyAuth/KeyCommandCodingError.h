#pragma once

#include "base/Error.h"

namespace quillmar {

enum class KeyCommandCodingErrorKind { invalidValue, valueNotFound, dataCorrupted, typeMismatch };

// A key command that could not be written or read: the kind of failure, the type it concerns (empty
// when none) and the exact text, which is what the log lines carry.
class KeyCommandCodingError : public CodedError<KeyCommandCodingErrorKind> {
public:
    KeyCommandCodingError(Code kind, QString namedType, QString text)
        : CodedError(kind, std::move(text))
        , m_namedType(std::move(namedType))
    {
    }

    Code kind() const { return code(); }
    const QString& namedType() const { return m_namedType; }
    QString text() const { return userMessage(); }

private:
    QString m_namedType;
};

} // namespace quillmar
