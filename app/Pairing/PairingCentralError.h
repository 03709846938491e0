#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "app/Pairing/PairingExchangeState.h"
#include "base/Error.h"

namespace quillmar {

// The ways pairing with a key fails, each with its text.
class PairingCentralError : public Error {
public:
    enum class Code {
        cantFindCharacteristics,
        invalidSerialNumber,
        invalidControlPoint,
        invalidState,
        failedToInitiatePair,
        failedToConnect,
        bluetoothDisconnected,
        failedToCreatePairingKey,
        failedToGenerateSharedKey,
        encryptionFailed,
        failedToVerifyFobKey,
        failedToVerifyLockKey,
        failedToUpdateDateTime,
        keyDisconnected,
        duplicatedKey,
    };

    static PairingCentralError cantFindCharacteristics(const QString& text);
    static PairingCentralError invalidSerialNumber(const QByteArray& data);
    static PairingCentralError invalidControlPoint(const std::optional<QByteArray>& data);
    static PairingCentralError invalidState(const QString& expecting, const PairingExchangeState& current);
    // `errorText` is the underlying error's own text.
    static PairingCentralError failedToInitiatePair(const QString& errorText);
    // The cases without a payload.
    explicit PairingCentralError(Code code);

    Code code() const { return m_code; }
    QString errorTitle() const override { return QStringLiteral("Pairing Central Error"); }

private:
    PairingCentralError(Code code, QString message)
        : Error(std::move(message))
        , m_code(code)
    {
    }

    Code m_code;
};

} // namespace quillmar
