#include "core/Passkeys/AutofillFieldRows.h"

#include "core/Foundation/RegexUtil.h"

namespace quillmar {

std::optional<AutofillFieldRows::Row> AutofillFieldRows::row(const HTMLInputField& input, bool canViewSecrets)
{
    if (input.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<HTMLInputFieldType> type = input.type();
    const HTMLInputFieldType::Kind kind = type ? type->kind() : HTMLInputFieldType::Kind::unknown;
    if (type && kind == HTMLInputFieldType::Kind::password) {
        return Row { Kind::secure, input.viewLabel(), input.value(), false, canViewSecrets };
    }
    if (type && kind == HTMLInputFieldType::Kind::url) {
        return Row { Kind::url, input.viewLabel(), input.value(), RegexUtil::isURL(input.value()), false };
    }
    return Row { Kind::plain, input.viewLabel(), input.value(), false, false };
}

std::optional<AutofillFieldRows::EditRow> AutofillFieldRows::editRow(const HTMLInputField& input)
{
    if (input.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<HTMLInputFieldType> type = input.type();
    if (!type) {
        return EditRow { false, TextContentType::text, input.viewLabel() };
    }
    switch (type->kind()) {
    case HTMLInputFieldType::Kind::password:
        return EditRow { true, std::nullopt, input.viewLabel() };
    case HTMLInputFieldType::Kind::email:
        return EditRow { false, TextContentType::email, type->label() };
    case HTMLInputFieldType::Kind::url:
        return EditRow { false, TextContentType::url, type->label() };
    case HTMLInputFieldType::Kind::text:
    case HTMLInputFieldType::Kind::selectOne:
    case HTMLInputFieldType::Kind::unknown:
        break;
    }
    // "Text", "Option", or an unknown kind's own text.
    return EditRow { false, TextContentType::text, type->label() };
}

} // namespace quillmar
