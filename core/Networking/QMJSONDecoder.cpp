#include "core/Networking/QMJSONDecoder.h"

#include <algorithm>

#include "base/QMLogger.h"
#include "core/Foundation/DecodingError.h"

namespace quillmar {

namespace {

constexpr qint64 ContainerCost = 160;
constexpr qint64 ElementCost = 52;
constexpr qint64 MemberCost = 32;
// Two and a half bytes for each byte of a string.
constexpr qint64 StringBytesCost(qint64 bytes)
{
    return bytes * 5 / 2;
}

void logInvalidBase64(const QString& text)
{
    QMLogger::generic().error(u"Failed to decode base64 string: %s", { text });
}

} // namespace

void QMJSONDecoder::checkNesting(const AnswerShape& shape)
{
    if (shape.depth > MostNesting) {
        throw DecodingError::dataCorrupted(
            {}, QStringLiteral("The answer nests deeper than %1 levels.").arg(MostNesting));
    }
}

qint64 QMJSONDecoder::treeCost(const AnswerShape& shape)
{
    // Every value but a member's (its name and value) is an element of a list, or the text's one value.
    const qint64 elements = std::max<qint64>(shape.containers + shape.scalars - 2 * qint64(shape.keys), 0);
    const qint64 cost = ContainerCost * shape.containers + ElementCost * elements + MemberCost * shape.keys
        + StringBytesCost(shape.stringBytes);
    return shape.renamableKey ? 2 * cost : cost;
}

QJsonValue QMJSONDecoder::parse(QByteArray bytes)
{
    const AnswerShape shape = AnswerShape::of(bytes);
    return parse(std::move(bytes), shape);
}

QJsonValue QMJSONDecoder::parse(QByteArray bytes, const AnswerShape& shape)
{
    checkNesting(shape);
    if (treeCost(shape) > TreeBudget) {
        throw DecodingError::dataCorrupted({},
            QStringLiteral("The answer holds too many values to read (%1 containers and %2 values in %3 bytes).")
                .arg(shape.containers)
                .arg(shape.scalars)
                .arg(bytes.size()));
    }
    const bool renamable = mayHoldSnakeCaseKey(bytes);
    const QJsonValue value = json::parse(std::move(bytes));
    return renamable ? json::convertKeysFromSnakeCase(value) : value;
}

bool QMJSONDecoder::mayHoldSnakeCaseKey(const QByteArray& bytes)
{
    return bytes.contains('_') || bytes.contains("\\u");
}

json::CodingOptions QMJSONDecoder::options()
{
    json::CodingOptions options;
    options.dates = json::DateEncoding::MillisecondsSince1970;
    options.lenientBase64 = true;
    options.invalidBase64Description = QStringLiteral("Failed to decode Base64 data");
    options.invalidBase64Hook = &logInvalidBase64;
    return options;
}

} // namespace quillmar
