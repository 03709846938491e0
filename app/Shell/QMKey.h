#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

namespace quillmar {

// One paired key as the previous major version archived it ("QMKey"), read once by the migration
// and never written. Values the archive does not hold read as 0, false or absent, except
// `automaticallyUnlockDevice`, which reads true; the live state (range, pairing, connection) always
// starts cleared.
struct QMKey {
    qint64 mode = 0;
    int RSSI = 127;
    std::optional<QString> serialNumber;
    std::optional<QString> userId;
    std::optional<QByteArray> derivedKey;
    quint16 UID = 0;
    quint16 firmwareVersion = 0;
    quint16 batteryLevel = 0;
    std::optional<QDateTime> date;
    std::optional<QDateTime> lastUpdateDate;
    std::optional<QDateTime> lastEmailSentDate;
    std::optional<QDateTime> lastUpdateTimeDate;
    double dateOffset = 0;
    bool inRange = false;
    bool isPaired = true;
    bool isFrozen = false;
    std::optional<QString> name;
    std::optional<QString> keychainAccount;
    std::optional<QString> email;
    bool needsRepair = false;
    bool shouldSendEmail = false;
    bool didUpdate = false;
    bool updating = false;
    bool currentlyInPairing = false;
    bool isQuillmarGoiOS = false;
    std::optional<QByteArray> verifyingKeyData;
    bool isEnabled = false;
    double roundtripTime = 0;
    std::optional<QUuid> peripheralUUID;
    std::optional<QString> computerAccountName;
    std::optional<QString> computerFullUsername;
    std::optional<QString> quillmarAccountName;
    bool automaticallyUnlockDevice = true;
    bool lockOnWalkAway = false;
    bool has2FAEnabled = false;
    double pairedDate = 0;
    qint32 pairingPacketsCount = 0;

    // Derived in the previous version from its live connection, which an archived key never has.
    bool isConnected() const { return false; }
    std::optional<QString> statusLabel() const { return std::nullopt; }

    // The archive's root when it is a "QMKey" (or a class derived from it); none for anything else,
    // bytes that are no binary keyed archive included.
    static std::optional<QMKey> decodeFromData(const QByteArray& bytes);

    // "Key (<UID hex>): <In Range|Out of Range> <battery, 3 digits> <Frozen|Active>, SN: <serial|null>".
    QString description() const;
};

} // namespace quillmar
