#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/DTU.h"

namespace quillmar {

// Where the pairing exchange stands; the payload fields used depend on the kind.
class PairingExchangeState {
public:
    enum class Kind {
        readingFob,
        writingFob,
        readingSalt,
        generateSharedSecret,
        verifyFobKey,
        verifyLockKey,
        dateUpdate,
        initial,
        readingSerialNumber,
        pairingCompleted,
    };

    static PairingExchangeState initial() { return PairingExchangeState(Kind::initial); }
    static PairingExchangeState readingSerialNumber() { return PairingExchangeState(Kind::readingSerialNumber); }
    static PairingExchangeState pairingCompleted() { return PairingExchangeState(Kind::pairingCompleted); }
    static PairingExchangeState readingFob(QByteArray bytes);
    static PairingExchangeState writingFob(QByteArray fobPublicKey, QByteArray localPublicKey);
    static PairingExchangeState readingSalt(QByteArray fobPublicKey);
    static PairingExchangeState generateSharedSecret(EncryptionKey key);
    static PairingExchangeState verifyFobKey(EncryptionKey key);
    static PairingExchangeState verifyLockKey(EncryptionKey key, QByteArray randomData);
    static PairingExchangeState dateUpdate(EncryptionKey key, DTU dtu);

    Kind kind() const { return m_kind; }
    // "Reading Fob", "Verifing Fob Key", "DateTime Update", …
    QString description() const;

    // The bytes gathered (`readingFob`) or the device's public key (`writingFob`, `readingSalt`).
    const QByteArray& bytes() const { return m_bytes; }
    // What is left of this side's public key to write (`writingFob`).
    const QByteArray& localPublicKey() const { return m_localPublicKey; }
    const std::optional<EncryptionKey>& encryptionKey() const { return m_key; }
    const QByteArray& randomData() const { return m_randomData; }
    const std::optional<DTU>& dtu() const { return m_dtu; }

private:
    explicit PairingExchangeState(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    QByteArray m_bytes;
    QByteArray m_localPublicKey;
    std::optional<EncryptionKey> m_key;
    QByteArray m_randomData;
    std::optional<DTU> m_dtu;
};

} // namespace quillmar
