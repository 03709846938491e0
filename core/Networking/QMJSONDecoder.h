#pragma once

#include <concepts>
#include <optional>

#include <QByteArray>
#include <QJsonValue>

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// The decoder of every answer of the web service: keys arrive in snake case and are matched in camel
// case ("user_id" fills `userId`; keys without underscores match unchanged), dates are milliseconds
// since 1970, and bytes are base64 with characters outside the alphabet (line breaks, blanks)
// skipped. Text that still is not base64 fails with "Failed to decode Base64 data".
class QMJSONDecoder {
public:
    template <typename T> static T decode(const QByteArray& bytes)
    {
        // An answer may read itself straight from its text; it hands back nothing for whatever it
        // leaves to the tree below, which stays the rule for every answer.
        if constexpr (requires {
                          {
                              T::fromAnswerText(bytes)
                              } -> std::same_as<std::optional<T>>;
                      }) {
            if (std::optional<T> read = T::fromAnswerText(bytes)) {
                return std::move(*read);
            }
        }
        return decodeTree<T>(bytes);
    }

    template <typename T> static T decodeTree(const QByteArray& bytes)
    {
        QJsonValue value = json::parse(bytes);
        if (mayHoldSnakeCaseKey(bytes)) {
            value = json::convertKeysFromSnakeCase(value);
        }
        const json::OptionsScope scope(options());
        return json::decode<T>(value);
    }

    // False only when no key of the text can hold an underscore, so the conversion would rename
    // nothing: the text has no underscore and no backslash-u escape (which could write one). A vault
    // download is tens of megabytes of base64 and ids, and walking its whole tree for keys cost a
    // tenth of reading it.
    static bool mayHoldSnakeCaseKey(const QByteArray& bytes);

    static json::CodingOptions options();
};

} // namespace quillmar
