#pragma once

#include <QJsonObject>
#include <QString>

#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

// A credential that can unwrap a user's vault key: a key device's serial number and the AES key it
// shares with this computer, or this computer's own pair (`localLockAndKey`). Two credentials are the
// same when they name the same serial (any letter case) with the same AES key; the name and the flag
// take no part. JSON: {"name", "serialNumber", "encryptionKey", "localLockAndKey"}, all required.
struct VaultSessionCredential {
    QString name;
    SerialNumber serialNumber;
    EncryptionKey encryptionKey;
    bool localLockAndKey = false;

    // The name and the serial in double quotes, as log lines name a credential.
    QString description() const;

    static VaultSessionCredential fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const VaultSessionCredential& a, const VaultSessionCredential& b);
};

} // namespace quillmar
