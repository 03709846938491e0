#include "app/Pairing/PairingCentralError.h"

#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace {

QString pairingErrorText(PairingCentralError::Code code)
{
    using Code = PairingCentralError::Code;
    switch (code) {
    case Code::failedToConnect:
        return QStringLiteral("Failed to connect to key");
    case Code::bluetoothDisconnected:
        return QStringLiteral("Bluetooth is not available");
    case Code::failedToCreatePairingKey:
        return QStringLiteral("Failed to Create Pairing Key");
    case Code::failedToGenerateSharedKey:
        return QStringLiteral("Failed to generate shared key");
    case Code::encryptionFailed:
        return QStringLiteral("Encryption Failed");
    case Code::failedToVerifyFobKey:
        return QStringLiteral("Paired to Another Account (Failed to verify fob key)");
    case Code::failedToVerifyLockKey:
        return QStringLiteral("Paired to Another Account (Failed to verify lock key)");
    case Code::failedToUpdateDateTime:
        return QStringLiteral("Failed to Update Date Time");
    case Code::keyDisconnected:
        return QStringLiteral("Key Disconnected");
    case Code::duplicatedKey:
        return QStringLiteral("This key is already paired");
    case Code::cantFindCharacteristics:
    case Code::invalidSerialNumber:
    case Code::invalidControlPoint:
    case Code::invalidState:
    case Code::failedToInitiatePair:
        break;
    }
    return {};
}

} // namespace

PairingCentralError::PairingCentralError(Code code)
    : PairingCentralError(code, pairingErrorText(code))
{
}

PairingCentralError PairingCentralError::cantFindCharacteristics(const QString& text)
{
    return PairingCentralError(Code::cantFindCharacteristics, QStringLiteral("Can't find characteristics ") + text);
}

PairingCentralError PairingCentralError::invalidSerialNumber(const QByteArray& data)
{
    return PairingCentralError(
        Code::invalidSerialNumber, QStringLiteral("Invalid serial number ") + Bytes::hexadecimal(data));
}

PairingCentralError PairingCentralError::invalidControlPoint(const std::optional<QByteArray>& data)
{
    const QString detail = data ? Bytes::hexadecimal(*data) : QStringLiteral("No Data");
    return PairingCentralError(Code::invalidControlPoint, QStringLiteral("Invalid control point ") + detail);
}

PairingCentralError PairingCentralError::invalidState(const QString& expecting, const PairingExchangeState& current)
{
    return PairingCentralError(Code::invalidState,
        QStringLiteral("Invalid state: Expecting ") + expecting + QStringLiteral(" / current ")
            + current.description());
}

PairingCentralError PairingCentralError::failedToInitiatePair(const QString& errorText)
{
    return PairingCentralError(Code::failedToInitiatePair, QStringLiteral("Failed to initiate pair ") + errorText);
}

} // namespace quillmar
