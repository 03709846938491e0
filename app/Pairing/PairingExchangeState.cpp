#include "app/Pairing/PairingExchangeState.h"

namespace quillmar {

PairingExchangeState PairingExchangeState::readingFob(QByteArray bytes)
{
    PairingExchangeState state(Kind::readingFob);
    state.m_bytes = std::move(bytes);
    return state;
}

PairingExchangeState PairingExchangeState::writingFob(QByteArray fobPublicKey, QByteArray localPublicKey)
{
    PairingExchangeState state(Kind::writingFob);
    state.m_bytes = std::move(fobPublicKey);
    state.m_localPublicKey = std::move(localPublicKey);
    return state;
}

PairingExchangeState PairingExchangeState::readingSalt(QByteArray fobPublicKey)
{
    PairingExchangeState state(Kind::readingSalt);
    state.m_bytes = std::move(fobPublicKey);
    return state;
}

PairingExchangeState PairingExchangeState::generateSharedSecret(EncryptionKey key)
{
    PairingExchangeState state(Kind::generateSharedSecret);
    state.m_key = std::move(key);
    return state;
}

PairingExchangeState PairingExchangeState::verifyFobKey(EncryptionKey key)
{
    PairingExchangeState state(Kind::verifyFobKey);
    state.m_key = std::move(key);
    return state;
}

PairingExchangeState PairingExchangeState::verifyLockKey(EncryptionKey key, QByteArray randomData)
{
    PairingExchangeState state(Kind::verifyLockKey);
    state.m_key = std::move(key);
    state.m_randomData = std::move(randomData);
    return state;
}

PairingExchangeState PairingExchangeState::dateUpdate(EncryptionKey key, DTU dtu)
{
    PairingExchangeState state(Kind::dateUpdate);
    state.m_key = std::move(key);
    state.m_dtu = std::move(dtu);
    return state;
}

QString PairingExchangeState::description() const
{
    switch (m_kind) {
    case Kind::readingFob:
        return QStringLiteral("Reading Fob");
    case Kind::writingFob:
        return QStringLiteral("Writing Fob");
    case Kind::readingSalt:
        return QStringLiteral("Reading Salt");
    case Kind::generateSharedSecret:
        return QStringLiteral("Generating Shared Secret");
    case Kind::verifyFobKey:
        return QStringLiteral("Verifing Fob Key");
    case Kind::verifyLockKey:
        return QStringLiteral("Verifing Local Key");
    case Kind::dateUpdate:
        return QStringLiteral("DateTime Update");
    case Kind::initial:
        return QStringLiteral("Initial");
    case Kind::readingSerialNumber:
        return QStringLiteral("Reading Serial Number");
    case Kind::pairingCompleted:
        return QStringLiteral("Pairing Completed");
    }
    return {};
}

} // namespace quillmar
