#include "core/Networking/AnswerShape.h"

#include <algorithm>
#include <cstring>

namespace quillmar {

namespace {

// Where a scalar that is no string ends.
bool endsScalar(char c)
{
    return AnswerShape::isBlank(c) || c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"';
}

} // namespace

// Strings are almost all of a large answer (base64), so the quote is looked for with memchr.
const char* AnswerShape::closingQuote(const char* from, const char* end)
{
    const char* position = from;
    while (position != end) {
        const auto* quote = static_cast<const char*>(std::memchr(position, '"', std::size_t(end - position)));
        if (!quote) {
            return end;
        }
        const char* before = quote;
        while (before != from && before[-1] == '\\') {
            --before;
        }
        if ((quote - before) % 2 == 0) {
            return quote;
        }
        position = quote + 1;
    }
    return end;
}

AnswerShape AnswerShape::of(QByteArrayView text)
{
    AnswerShape shape;
    const char* position = text.data();
    const char* const end = position + text.size();
    int depth = 0;
    while (position != end) {
        const char c = *position;
        if (AnswerShape::isBlank(c)) {
            ++position;
            continue;
        }
        if (c == '{' || c == '[') {
            ++shape.containers;
            ++shape.structurals;
            shape.depth = std::max(shape.depth, ++depth);
            ++position;
            continue;
        }
        if (c == '}' || c == ']' || c == ',' || c == ':') {
            ++shape.structurals;
            if ((c == '}' || c == ']') && depth > 0) {
                --depth;
            }
            ++position;
            continue;
        }
        ++shape.scalars;
        ++shape.structurals;
        if (c != '"') {
            while (position != end && !endsScalar(*position)) {
                ++position;
            }
            continue;
        }
        const char* characters = position + 1;
        const char* close = closingQuote(characters, end);
        const auto size = std::size_t(close - characters);
        shape.stringBytes += qsizetype(size);
        position = close == end ? end : close + 1;
        // A member name is followed by its colon.
        const char* next = position;
        while (next != end && AnswerShape::isBlank(*next)) {
            ++next;
        }
        if (next == end || *next != ':') {
            continue;
        }
        ++shape.keys;
        if (!shape.renamableKey
            && (std::memchr(characters, '_', size) != nullptr || std::memchr(characters, '\\', size) != nullptr)) {
            shape.renamableKey = true;
        }
    }
    return shape;
}

} // namespace quillmar
