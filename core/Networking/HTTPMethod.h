#pragma once

#include <optional>

#include <QString>

namespace quillmar {

enum class HTTPMethod { Get, Post, Put, Delete };

// The method's text on the request line: "GET", "POST", "PUT", "DELETE".
QString httpMethodText(HTTPMethod method);

// Exact match of the method text; any other text gives no method.
std::optional<HTTPMethod> httpMethodFromText(QStringView text);

} // namespace quillmar
