#pragma once

#include <optional>

#include <Qt>

#include "base/EnumTable.h"

namespace quillmar {

// What a text field holds, as a hint to input methods; it never restricts what can be typed.
enum class TextContentType { username, email, text, password, url };

template <>
inline constexpr auto enumTable<TextContentType> = makeEnumTable<TextContentType, int>(u"TextContentType",
    { { TextContentType::username, 0, u"username" }, { TextContentType::email, 1, u"email" },
        { TextContentType::text, 2, u"text" }, { TextContentType::password, 3, u"password" },
        { TextContentType::url, 4, u"url" } });

// The input-method hints a field gets for its content type and autocorrection switch. Without a
// content type none of the content hints is set; plain text is hinted as a user name.
Qt::InputMethodHints inputMethodHintsFor(std::optional<TextContentType> contentType, bool autoCorrection);

} // namespace quillmar
