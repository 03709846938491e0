#pragma once

#include <functional>
#include <optional>

#include <QJsonValue>
#include <QString>

// Lenient readings of the JSON the page scripts and the application send: a member that is missing
// reads as `QJsonValue::Undefined`, apart from null.
namespace quillmar::safari::JSONValue {

// `value`'s member `key`, or undefined when `value` is no object or lacks it.
QJsonValue member(const QJsonValue& value, const QString& key);
// A string's text, a number's decimal text (an integral number as its digits), "true" or "false";
// the empty text for anything else.
QString textValue(const QJsonValue& value);
// A number; 1 or 0 for a Boolean; a numeric string's value; 0 otherwise.
double numberValue(const QJsonValue& value);
qint64 integerValue(const QJsonValue& value);
// True for true, a non-zero number, and "true", "y", "t", "yes", "1" in any letter case.
bool boolValue(const QJsonValue& value);

// `b` merged into `a`: objects member by member (a member `a` lacks is `b`'s), lists joined with `a`'s
// items first, `b`'s value for any other pair; `a` unchanged when the two differ in kind at the top.
QJsonValue deepMerge(const QJsonValue& a, const QJsonValue& b);

// Pretty-printed UTF-8 text, or nothing for an undefined value.
std::optional<QString> prettyText(const QJsonValue& value);
// The value that `text` holds; null when it is no JSON.
QJsonValue parse(const QString& text);

// What stands in for a member or list item (`key` is the member's name, or the list's own for an item),
// or nothing to keep it and walk into it.
using Replacement = std::function<std::optional<QJsonValue>(const QString& key, const QJsonValue& value)>;
// `value` rebuilt with `replace`'s answer for every member and item it answers for.
QJsonValue rewritten(const QJsonValue& value, const Replacement& replace, const QString& key = {});
// `value` with every "password", "pin" and "nonce" member (in any letter case) as "<redacted>": what
// may be shown of a message.
QJsonValue redacted(const QJsonValue& value);
// Compact text of `redacted(value)`, for a diagnostic line.
QString redactedText(const QJsonValue& value);

} // namespace quillmar::safari::JSONValue
