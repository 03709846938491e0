#pragma once

#include <optional>
#include <string_view>

#include <simdjson.h>

#include <QByteArray>

// The download reader's values as simdjson reads them in place: member names, strings as written, and
// every other value read to its end, so that the tree decoder's rejections hold here too.
namespace quillmar::vaultdownload {

namespace ondemand = simdjson::ondemand;

// Thrown for text the tree decoder is to judge as a whole; it never leaves `VaultDownloadReader::read`.
struct LeftToTreeDecoder { };

template <typename T> T take(simdjson::simdjson_result<T>&& result)
{
    T value;
    if (std::move(result).get(value) != simdjson::SUCCESS) {
        throw LeftToTreeDecoder {};
    }
    return value;
}

inline QByteArray viewBytes(std::string_view text)
{
    return QByteArray::fromRawData(text.data(), qsizetype(text.size()));
}

// A member's name. Read in place where it holds no escape, as every name of a download does: the
// parser writes each name it unescapes into a buffer of its own, which is kept until the whole text is
// read, and a download of small items has a dozen names for every half kilobyte.
inline std::string_view memberKey(ondemand::field& member)
{
    const char* const characters = member.key().raw();
    const char* position = characters;
    // The text is the parser's, which found the name's closing quote: a name without a backslash
    // ends at the first quote.
    while (*position != '"' && *position != '\\') {
        ++position;
    }
    if (*position == '"') {
        return std::string_view(characters, std::size_t(position - characters));
    }
    return take(member.unescaped_key());
}

// Reads every value it is given to the end, so that text the tree decoder would reject is never
// taken here because it sat in a value the download does not use.
inline void checkValue(ondemand::value value)
{
    switch (take(value.type())) {
    case ondemand::json_type::object:
        for (auto field : take(value.get_object())) {
            ondemand::field member = take(std::move(field));
            memberKey(member);
            checkValue(member.value());
        }
        break;
    case ondemand::json_type::array:
        for (auto element : take(value.get_array())) {
            checkValue(take(std::move(element)));
        }
        break;
    case ondemand::json_type::string:
        take(value.get_string());
        break;
    case ondemand::json_type::number:
        take(value.get_number());
        break;
    case ondemand::json_type::boolean:
        take(value.get_bool());
        break;
    case ondemand::json_type::null:
        if (!take(value.is_null())) {
            throw LeftToTreeDecoder {};
        }
        break;
    }
}

// The characters between a string value's quotes, as written (escapes and all).
inline std::string_view writtenCharacters(ondemand::value& value)
{
    std::string_view token = value.raw_json_token();
    while (!token.empty() && token.back() != '"') {
        token.remove_suffix(1);
    }
    return token.substr(1, token.size() >= 2 ? token.size() - 2 : 0);
}

// A string's characters: in place when it holds no escape (base64 and ids never need one), else
// unescaped. Nothing when the value is no string; it is then still read to its end.
inline std::optional<std::string_view> stringValue(ondemand::value value)
{
    if (take(value.type()) != ondemand::json_type::string) {
        checkValue(value);
        return std::nullopt;
    }
    const std::string_view characters = writtenCharacters(value);
    if (characters.find('\\') == std::string_view::npos) {
        take(value.get_raw_json_string());
        return characters;
    }
    return take(value.get_string());
}

// A string's characters as written, escapes and all, read past without being unescaped (which would
// copy it into the parser's own buffer). Nothing when the value is no string; it is then still read
// to its end.
inline std::optional<std::string_view> writtenString(ondemand::value value)
{
    if (take(value.type()) != ondemand::json_type::string) {
        checkValue(value);
        return std::nullopt;
    }
    const std::string_view characters = writtenCharacters(value);
    take(value.get_raw_json_string());
    return characters;
}

// Keys the tree decoder would rename (snake case) leave the element to it.
inline bool isPlainKey(std::string_view key)
{
    return key.find('_') == std::string_view::npos;
}

} // namespace quillmar::vaultdownload
