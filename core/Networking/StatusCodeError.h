#pragma once

#include <optional>

#include <QString>

#include "base/Error.h"

namespace quillmar {

// An error enumeration of the web service's status codes: the code is the raw value, and each code
// has its text. `Derived` lists `Descriptions` (code and text) and its banner `Title`.
template <typename Derived, typename CodeEnum>
class StatusCodeError : public CodedError<CodeEnum> {
public:
    explicit StatusCodeError(CodeEnum code)
        : CodedError<CodeEnum>(code, describe(code))
    {
    }

    // The error for `rawValue` when the enumeration knows that code; nothing otherwise.
    static std::optional<Derived> fromRawValue(int rawValue)
    {
        for (const auto& [code, text] : Derived::Descriptions) {
            if (static_cast<int>(code) == rawValue) {
                return Derived(code);
            }
        }
        return std::nullopt;
    }

    int rawValue() const { return static_cast<int>(this->code()); }

    QString errorTitle() const override { return Derived::Title.toString(); }

    friend bool operator==(const Derived& a, const Derived& b) { return a.code() == b.code(); }

private:
    static QString describe(CodeEnum code)
    {
        for (const auto& [known, text] : Derived::Descriptions) {
            if (known == code) {
                return text.toString();
            }
        }
        return {};
    }
};

} // namespace quillmar
