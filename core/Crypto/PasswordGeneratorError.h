#pragma once

#include "base/Error.h"

namespace quillmar {

enum class PasswordGeneratorErrorCode { NoCharacterSet, NoWordList };

// A password could not be generated: a random one was asked for with nothing to draw its
// characters from, or the word list of memorable ones is missing.
class PasswordGeneratorError : public CodedError<PasswordGeneratorErrorCode> {
public:
    explicit PasswordGeneratorError(Code code)
        : CodedError(code,
            code == Code::NoCharacterSet ? QStringLiteral("Choose at least one kind of character for the password.")
                                         : QStringLiteral("The word list for memorable passwords is missing."))
    {
    }
};

} // namespace quillmar
