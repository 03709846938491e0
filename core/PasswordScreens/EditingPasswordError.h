#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// Why an item form cannot be saved: it names nothing, or its login already exists for the site.
enum class EditingPasswordErrorCode {
    validationError,
    duplicatedEntry,
    // A code read for the one-time-password field that is no one-time-password set-up code.
    notOneTimePasswordCode,
};

template <>
inline constexpr auto enumTable<EditingPasswordErrorCode> = makeEnumTable<EditingPasswordErrorCode, int>(
    u"EditingPasswordError",
    {
        { EditingPasswordErrorCode::validationError, 0, u"Validation Error" },
        { EditingPasswordErrorCode::duplicatedEntry, 1, u"Username already exists for this website" },
        { EditingPasswordErrorCode::notOneTimePasswordCode, 2, u"The QR code is not a one-time password code." },
    });

class EditingPasswordError : public CodedError<EditingPasswordErrorCode> {
public:
    explicit EditingPasswordError(Code code)
        : CodedError(code, enumText(code))
    {
    }

    QString errorTitle() const override
    {
        return code() == Code::notOneTimePasswordCode ? QString() : QStringLiteral("Validation Error");
    }
};

} // namespace quillmar
