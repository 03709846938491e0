#include "app/ImportExport/QuillmarJSONImporter.h"

#include <utility>

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

QuillmarJSONImporter::QuillmarV2ExportJSON QuillmarJSONImporter::QuillmarV2ExportJSON::fromJson(
    const QJsonObject& object)
{
    return { json::field<QString>(object, u"username"_qs), json::field<QString>(object, u"password"_qs),
        json::field<QString>(object, u"Url"_qs), json::field<QList<QString>>(object, u"urls"_qs) };
}

QuillmarJSONImporter::QuillmarJSONImporter(const QByteArray& data)
    : QuillmarJSONImporter(ParsedJSON { json::parse(data) })
{
}

QuillmarJSONImporter::QuillmarJSONImporter(ParsedJSON parsed)
{
    if (!parsed.json.isArray()) {
        m_json = json::decode<QList<QuillmarV2ExportJSON>>(parsed.json);
        return;
    }
    QJsonArray array = std::exchange(parsed.json, QJsonValue()).toArray();
    m_json = ParsedJSON::decodeEach<QuillmarV2ExportJSON>(
        std::move(array), [](const QJsonValue& item) { return json::decode<QuillmarV2ExportJSON>(item); });
}

QString QuillmarJSONImporter::title() const
{
    return u"Select JSON File"_qs;
}

PasswordImporter::FileType QuillmarJSONImporter::fileType() const
{
    return FileType::json;
}

QList<ImportedPassword> QuillmarJSONImporter::importPasswords() const
{
    QList<ImportedPassword> entries;
    entries.reserve(m_json.size());
    for (const QuillmarV2ExportJSON& object : m_json) {
        ImportedPassword entry;
        entry.title = object.Url;
        entry.username = object.username;
        entry.password = object.password;
        entry.urls = object.urls;
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace quillmar
