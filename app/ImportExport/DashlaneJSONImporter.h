#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include "app/ImportExport/PasswordImporter.h"

namespace quillmar {

// The credential list ("AUTHENTIFIANT") of a Dashlane JSON export. Keys are exact; a null is missing.
class DashlaneJSONImporter : public PasswordImporter {
public:
    struct Item {
        struct Body {
            std::optional<QString> login;
            std::optional<QString> email;
            QString domain;
            QString password;

            static Body fromJson(const QJsonObject& object);
        };
        QList<Body> AUTHENTIFIANT;

        static Item fromJson(const QJsonObject& object);
    };

    // Throws DecodingError for anything but an object whose credentials all have a domain and a
    // password: one bad credential fails the whole file.
    explicit DashlaneJSONImporter(const QByteArray& data);
    // The same, from the file's parsed JSON.
    explicit DashlaneJSONImporter(ParsedJSON parsed);

    QString title() const override;
    FileType fileType() const override;
    // A credential with neither "login" nor "email" gives no entry; "login" wins, even when empty.
    QList<ImportedPassword> importPasswords() const override;

private:
    Item m_json;
};

} // namespace quillmar
