#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

enum class PasswordGeneratorErrorCode { NoCharacterSet, NoWordList };

// The raw value is the code's number; the text is the error's message.
template <>
inline constexpr auto enumTable<PasswordGeneratorErrorCode> = makeEnumTable<PasswordGeneratorErrorCode, int>(
    u"PasswordGeneratorError",
    {
        { PasswordGeneratorErrorCode::NoCharacterSet, 0, u"Choose at least one kind of character for the password." },
        { PasswordGeneratorErrorCode::NoWordList, 1, u"The word list for memorable passwords is missing." },
    });

// A password could not be generated: a random one was asked for with nothing to draw its
// characters from, or the word list of memorable ones is missing.
class PasswordGeneratorError : public CodedError<PasswordGeneratorErrorCode> {
public:
    explicit PasswordGeneratorError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
