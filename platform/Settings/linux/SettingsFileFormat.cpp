#include "platform/Settings/linux/SettingsFileFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace quillmar::platform {

std::optional<QVariantMap> SettingsFileFormat::read(QByteArrayView bytes)
{
    const QByteArray text = bytes.toByteArray();
    if (text.trimmed().isEmpty()) {
        return QVariantMap();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object().toVariantMap();
}

QByteArray SettingsFileFormat::write(const QVariantMap& contents)
{
    return QJsonDocument(QJsonObject::fromVariantMap(contents)).toJson(QJsonDocument::Indented);
}

bool SettingsFileFormat::isReadableKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QStringLiteral("//"));
}

QVariantMap SettingsFileFormat::readableContents(const QVariantMap& contents)
{
    QVariantMap readable;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        if (isReadableKey(it.key())) {
            readable.insert(it.key(), it.value());
        }
    }
    return readable;
}

} // namespace quillmar::platform
