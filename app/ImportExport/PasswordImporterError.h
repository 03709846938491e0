#pragma once

#include "base/Error.h"

namespace quillmar {

enum class PasswordImporterErrorCode { invalidFileFormat, notEnoughField, invalidCsv };

// Why a password file could not be read; the text is what the import screen shows.
class PasswordImporterError : public CodedError<PasswordImporterErrorCode> {
public:
    static PasswordImporterError invalidFileFormat() { return { Code::invalidFileFormat, u"Invalid File Format"_qs }; }
    static PasswordImporterError notEnoughField() { return { Code::notEnoughField, u"Not Enough Field"_qs }; }
    // The text is not CSV at all: a stray or unterminated quote, found on `line` (1-based).
    static PasswordImporterError invalidCsv(qsizetype line)
    {
        return { Code::invalidCsv, QStringLiteral("The file is not valid CSV (line %1)").arg(line) };
    }

private:
    using CodedError::CodedError;
};

} // namespace quillmar
