#pragma once

#include <optional>

#include <QString>

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// An error enumeration of the web service's status codes: the code enumeration's table gives each
// code's status code (its raw value) and text. `Derived` names its banner `Title`.
template <typename Derived, typename CodeEnum> class StatusCodeError : public CodedError<CodeEnum> {
public:
    explicit StatusCodeError(CodeEnum code)
        : CodedError<CodeEnum>(code, describe(code))
    {
    }

    // The error for `rawValue` when the enumeration knows that code; nothing otherwise.
    static std::optional<Derived> fromRawValue(int rawValue)
    {
        if (const auto code = enumFromRawValue<CodeEnum>(rawValue)) {
            return Derived(*code);
        }
        return std::nullopt;
    }

    int rawValue() const { return quillmar::rawValue(this->code()); }

    QString errorTitle() const override { return Derived::Title.toString(); }

    friend bool operator==(const Derived& a, const Derived& b) { return a.code() == b.code(); }

private:
    static QString describe(CodeEnum code) { return enumText(code); }
};

} // namespace quillmar
