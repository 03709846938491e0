#include "core/Networking/HTTPMethod.h"

#include <array>
#include <utility>

namespace quillmar {

namespace {

constexpr std::array<std::pair<HTTPMethod, QStringView>, 4> MethodTexts{{
    {HTTPMethod::Get, u"GET"},
    {HTTPMethod::Post, u"POST"},
    {HTTPMethod::Put, u"PUT"},
    {HTTPMethod::Delete, u"DELETE"},
}};

} // namespace

QString httpMethodText(HTTPMethod method)
{
    for (const auto& [value, text] : MethodTexts) {
        if (value == method) {
            return text.toString();
        }
    }
    return {};
}

std::optional<HTTPMethod> httpMethodFromText(QStringView text)
{
    for (const auto& [value, methodText] : MethodTexts) {
        if (methodText == text) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace quillmar
