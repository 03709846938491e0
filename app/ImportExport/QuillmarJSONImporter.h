#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include "app/ImportExport/PasswordImporter.h"

namespace quillmar {

// This product's own JSON password list (version 2): an array of objects with "username",
// "password", "Url" (the entry's title) and "urls", all required. Keys are exact; a null is missing.
class QuillmarJSONImporter : public PasswordImporter {
public:
    struct QuillmarV2ExportJSON {
        QString username;
        QString password;
        QString Url;
        QStringList urls;

        static QuillmarV2ExportJSON fromJson(const QJsonObject& object);
    };

    // Throws DecodingError for anything but an array of such objects.
    explicit QuillmarJSONImporter(const QByteArray& data);
    // The same, from the file's parsed JSON.
    explicit QuillmarJSONImporter(ParsedJSON parsed);

    QString title() const override;
    FileType fileType() const override;
    QList<ImportedPassword> importPasswords() const override;

private:
    QList<QuillmarV2ExportJSON> m_json;
};

} // namespace quillmar
