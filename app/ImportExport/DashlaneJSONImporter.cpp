#include "app/ImportExport/DashlaneJSONImporter.h"

#include <utility>

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

DashlaneJSONImporter::Item::Body DashlaneJSONImporter::Item::Body::fromJson(const QJsonObject& object)
{
    return { json::optionalField<QString>(object, u"login"_qs), json::optionalField<QString>(object, u"email"_qs),
        json::field<QString>(object, u"domain"_qs), json::field<QString>(object, u"password"_qs) };
}

DashlaneJSONImporter::Item DashlaneJSONImporter::Item::fromJson(const QJsonObject& object)
{
    return { json::field<QList<Body>>(object, u"AUTHENTIFIANT"_qs) };
}

DashlaneJSONImporter::DashlaneJSONImporter(const QByteArray& data)
    : DashlaneJSONImporter(ParsedJSON { json::parse(data) })
{
}

DashlaneJSONImporter::DashlaneJSONImporter(ParsedJSON parsed)
{
    const QString list = u"AUTHENTIFIANT"_qs;
    if (!parsed.json.toObject().value(list).isArray()) {
        m_json = json::decode<Item>(parsed.json);
        return;
    }
    QJsonObject object = std::exchange(parsed.json, QJsonValue()).toObject();
    QJsonArray array = object.take(list).toArray();
    object = QJsonObject();
    try {
        m_json.AUTHENTIFIANT = ParsedJSON::decodeEach<Item::Body>(
            std::move(array), [](const QJsonValue& item) { return json::decode<Item::Body>(item); });
    } catch (const DecodingError& error) {
        throw error.prefixed(list);
    }
}

QString DashlaneJSONImporter::title() const
{
    return u"Select JSON File"_qs;
}

PasswordImporter::FileType DashlaneJSONImporter::fileType() const
{
    return FileType::json;
}

QList<ImportedPassword> DashlaneJSONImporter::importPasswords() const
{
    QList<ImportedPassword> entries;
    entries.reserve(m_json.AUTHENTIFIANT.size());
    for (const Item::Body& body : m_json.AUTHENTIFIANT) {
        const std::optional<QString> username = body.login ? body.login : body.email;
        if (!username) {
            continue;
        }
        ImportedPassword entry;
        entry.username = *username;
        entry.password = body.password;
        entry.urls = QStringList { body.domain };
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace quillmar
