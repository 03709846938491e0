#pragma once

#include <optional>

#include "base/QMLogger.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// Decodes a `Base` or, when the value is malformed, nothing plus one error line on the generic log.
// Wrapping the elements of a list in it lets the list survive its bad elements.
template <typename Base> struct FailableDecodable {
    std::optional<Base> base;

    static FailableDecodable fromJsonValue(const QJsonValue& value)
    {
        try {
            return { json::decode<Base>(value) };
        } catch (const DecodingError& error) {
            // The error may quote the offending outside text, so the stored log keeps it redacted.
            QMLogger::generic().error(
                u"Failed to decode %{public}s: %@", { unqualifiedTypeName(typeid(Base*)), LogArgument(error) });
            return { std::nullopt };
        }
    }

    QJsonValue toJsonValue() const { return base ? json::encode(*base) : QJsonValue(); }
};

// The elements of a JSON list that decode, in order; the others are logged and dropped.
template <typename T> QList<T> decodeDroppingFailures(const QJsonValue& value)
{
    QList<T> result;
    for (const auto& element : json::decode<QList<FailableDecodable<T>>>(value)) {
        if (element.base) {
            result.append(*element.base);
        }
    }
    return result;
}

} // namespace quillmar
