#pragma once

#include <QStringView>

#include "base/EnumTable.h"

namespace quillmar {

// `delete` is a keyword, hence the trailing underscore.
enum class HTTPMethod { get, post, put, delete_ };

// The raw value is the method's text on the request line; the text is read by exact match.
template <>
inline constexpr auto enumTable<HTTPMethod> = makeEnumTable<HTTPMethod, QStringView>(u"HTTPMethod",
    { { HTTPMethod::get, u"GET", u"GET" }, { HTTPMethod::post, u"POST", u"POST" }, { HTTPMethod::put, u"PUT", u"PUT" },
        { HTTPMethod::delete_, u"DELETE", u"DELETE" } });

} // namespace quillmar
