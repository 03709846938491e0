#pragma once

#include <optional>

#include <QDateTime>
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

    bool operator==(const ImportedPassword&) const = default;
};

} // namespace quillmar
