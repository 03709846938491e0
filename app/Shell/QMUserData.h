#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace quillmar {

// One user's cached key-encryption key for one key, as the previous major version archived it
// ("Quillmar.QMUserData"); read once by the migration and never written.
struct QMUserData {
    QByteArray kekData;
    // The key's serial number and the owner's user id, as text.
    QString keyId;
    QString userId;

    // The archive's root when its class is exactly "Quillmar.QMUserData" and it holds all three values
    // with their classes (bytes, text, text); none otherwise.
    static std::optional<QMUserData> decode(const QByteArray& bytes);

    // "<userId>: <keyId>: <n> bytes".
    QString description() const;
};

} // namespace quillmar
