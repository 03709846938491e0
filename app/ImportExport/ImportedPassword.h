#pragma once

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace quillmar {

// One password entry as a password file gave it, before it meets the vault. Every importer gives
// each entry a fresh `id`, so two entries read from identical lines are still different entries.
struct ImportedPassword {
    std::optional<QString> title;
    QString username;
    QString password;
    // In file order; may be empty.
    QStringList urls;
    std::optional<QString> OTPAuth;
    std::optional<QString> note;
    std::optional<bool> favorited;
    // Archived entries are never imported.
    std::optional<bool> archived;
    std::optional<QDateTime> created;
    std::optional<QDateTime> updated;
    // Read, never stored into the vault.
    std::optional<QDateTime> lastUsed;
    QUuid id = QUuid::createUuid();

    // Reads an object keyed exactly by the member names (letter case counts). "username",
    // "password", "urls" and "id" (UUID text) must be there; the others may be missing or null.
    // Dates take the form the decoding options in force choose. An entry is never written back as
    // JSON, so there is no `toJson`. Throws DecodingError.
    static ImportedPassword fromJson(const QJsonObject& object);

    bool operator==(const ImportedPassword&) const = default;
};

// Covers every member, `id` included, as equality does.
size_t qHash(const ImportedPassword& entry, size_t seed = 0) noexcept;

} // namespace quillmar
