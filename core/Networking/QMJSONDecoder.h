#pragma once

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
        const QJsonValue converted = json::convertKeysFromSnakeCase(json::parse(bytes));
        const json::OptionsScope scope(options());
        return json::decode<T>(converted);
    }

    static json::CodingOptions options();
};

} // namespace quillmar
