#include "safari-extension/Models/JSONValue.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillmar::safari::JSONValue {

QJsonValue member(const QJsonValue& value, const QString& key)
{
    if (!value.isObject()) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return value.toObject().value(key);
}

static QString numberText(double number)
{
    if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15) {
        return QString::number(qint64(number));
    }
    return QString::number(number, 'g', 17);
}

QString textValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

double numberValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::String: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0;
    }
    default:
        return 0;
    }
}

qint64 integerValue(const QJsonValue& value)
{
    const double number = numberValue(value);
    return std::isfinite(number) ? qint64(number) : 0;
}

bool boolValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String: {
        const QString text = value.toString().toLower();
        return text == u"true" || text == u"y" || text == u"t" || text == u"yes" || text == u"1";
    }
    default:
        return false;
    }
}

static QJsonValue merged(const QJsonValue& a, const QJsonValue& b, bool topLevel)
{
    if (a.type() != b.type()) {
        return topLevel ? a : b;
    }
    if (a.isObject()) {
        QJsonObject result = a.toObject();
        const QJsonObject other = b.toObject();
        for (auto it = other.begin(); it != other.end(); ++it) {
            result.insert(it.key(), merged(result.value(it.key()), it.value(), false));
        }
        return result;
    }
    if (a.isArray()) {
        QJsonArray joined = a.toArray();
        for (const QJsonValue& item : b.toArray()) {
            joined.append(item);
        }
        return joined;
    }
    return b;
}

QJsonValue deepMerge(const QJsonValue& a, const QJsonValue& b)
{
    return merged(a, b, true);
}

std::optional<QString> prettyText(const QJsonValue& value)
{
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented)).trimmed();
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)).trimmed();
    }
    if (value.isUndefined()) {
        return std::nullopt;
    }
    // A scalar: written as the only item of a list, whose brackets are then dropped.
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QJsonValue parse(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    // A lone scalar ("true", "3", "\"x\"") is JSON too.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1) {
        return wrapped.array().first();
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonValue rewritten(const QJsonValue& value, const Replacement& replace, const QString& key)
{
    if (std::optional<QJsonValue> replacement = replace(key, value)) {
        return *replacement;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            it.value() = rewritten(it.value(), replace, it.key());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it) {
            *it = rewritten(*it, replace, key);
        }
        return array;
    }
    return value;
}

static QString compactText(const QJsonValue& value)
{
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return prettyText(value).value_or(QStringLiteral("undefined"));
}

// Secrets never reach the output, whatever a page or the application put in a message.
QJsonValue redacted(const QJsonValue& value)
{
    return rewritten(value, [](const QString& key, const QJsonValue&) -> std::optional<QJsonValue> {
        const QString name = key.toLower();
        if (name == u"password" || name == u"pin" || name == u"nonce") {
            return QJsonValue(QStringLiteral("<redacted>"));
        }
        return std::nullopt;
    });
}

QString redactedText(const QJsonValue& value)
{
    return compactText(redacted(value));
}

} // namespace quillmar::safari::JSONValue
