#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "base/Error.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/SerialNumber.h"
#include "platform/Bluetooth/BluetoothPeripheralManager.h"

namespace quillmar {

class Lock;

namespace platform {
class BluetoothCentral;
class BluetoothRadio;
} // namespace platform

// Lets a phone key pair with this computer as a lock. For one pairing this computer plays the part a
// fob plays when it is paired: it publishes the key's services, advertises a name by which the phone
// finds it and answers the fob's control-point commands 0 to 6 with a state machine. Over it the two
// sides exchange P-256 public keys and a salt, derive a shared AES key, prove with two challenges
// that both hold it, and end with a date-and-time record. One instance serves one pairing, for the
// first central that asks; main thread only.
class PairingPeripheralManager : public QObject, public platform::BluetoothPeripheralManagerDelegate {
    Q_OBJECT

public:
    // Why a pairing ended without a lock, and the ATT result a request that ends with it is answered
    // with.
    class PairingError : public Error {
    public:
        enum class Code { unknownCommand, unlikelyError, success, userCancelled, insufficientEncryption };

        explicit PairingError(Code code, QString detail = {});
        Code code() const { return m_code; }
        const QString& detail() const { return m_detail; }
        int readResult() const;
        int writeResult() const;
        bool isSuccess() const { return m_code == Code::success; }

    private:
        Code m_code;
        QString m_detail;
    };

    // Where the exchange stands; each kind holds what its step needs.
    struct State {
        enum class Kind {
            sendingLocalPublicKey,
            receivingRemotePublicKey,
            sendingSalt,
            verifyingLocalKey,
            localKeyVerified,
            waitingRemoteKey,
            verifyingRemoteKey,
            dateUpdate,
            initial,
        };
        Kind kind = Kind::initial;
        // This computer's public key bytes not read yet; the central's key as assembled so far.
        QByteArray publicKey;
        std::optional<Salt> salt;
        std::optional<EncryptionKey> encryptionKey;
        // This computer's challenge, or the central's encrypted one.
        QByteArray challenge;
        bool verified = false;
        std::optional<DTU> dtu;

        QString description() const;
    };

    // A paired phone: the lock record for it and the key both sides now hold.
    struct Paired {
        std::shared_ptr<Lock> lock;
        EncryptionKey encryptionKey;
    };
    // The one outcome of a pairing: a lock, or why there is none.
    class Result {
    public:
        Result(Paired paired)
            : m_paired(std::move(paired))
        {
        }
        Result(PairingError error)
            : m_error(std::move(error))
        {
        }
        const std::optional<Paired>& paired() const { return m_paired; }
        const std::optional<PairingError>& error() const { return m_error; }

    private:
        std::optional<Paired> m_paired;
        std::optional<PairingError> m_error;
    };

    using Progress = std::function<void(float)>;
    using Completion = std::function<void(Result)>;

    // Nothing when no key pair can be had. With `existingEncryptionKey` this is an additional pairing
    // and the key's own key pair and salt are used.
    static std::unique_ptr<PairingPeripheralManager> make(platform::BluetoothRadio& radio, SerialNumber serialNumber,
        LockId lockId, std::optional<EncryptionKey> existingEncryptionKey);
    // Withdraws the advertisement.
    ~PairingPeripheralManager() override;

    // The radio's state as this manager last heard it.
    platform::BluetoothRadio::State radioState() const;
    const State& state() const { return m_state; }

    // Told 0.2 to 0.8 as the commands 0 to 6 arrive.
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Told once: the lock, the first failure, or `userCancelled` from `stop()`. It may call `stop()`.
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    bool hasCompletion() const { return bool(m_completion); }

    // Publishes the services in place of any published before and starts advertising. Called by the
    // caller once the radio is on, and by the manager itself whenever it powers on.
    void start();
    // Ends a pairing still running with `userCancelled`, withdraws the services and leaves a
    // placeholder advertisement; after a completion, or a second time, it does nothing.
    void stop();

    // The advertised name: "QMG", "0" (first time) or "1" (additional), and the serial number's last
    // four digits.
    QString localName() const;

    // The placeholder services and name `stop()` leaves behind.
    static const QUuid DummyPrimaryService;
    static const QUuid DummySecondaryService;
    static constexpr QStringView DummyName = u"Dummy";

    void peripheralManagerDidUpdateState(platform::BluetoothRadio::State state) override;
    void peripheralManagerDidAddService(const QUuid& service, const std::optional<platform::BluetoothError>&) override;
    void peripheralManagerDidStartAdvertising(const std::optional<platform::BluetoothError>& error) override;
    void peripheralManagerDidReceiveRead(const platform::BluetoothAttRequest& request) override;
    void peripheralManagerDidReceiveWrite(const platform::BluetoothAttRequest& request) override;

private:
    PairingPeripheralManager(SerialNumber serialNumber, LockId lockId,
        std::optional<EncryptionKey> existingEncryptionKey, EllipticCurve keyPair);

    PairingError handleCommand(const QByteArray& value);
    PairingError handleWrite(const QByteArray& value);
    PairingError handleRead(QByteArray& value);
    // Whether `central` may use the pairing: the first to ask takes it.
    bool isPairingCentral(const std::shared_ptr<platform::BluetoothCentral>& central);
    void completePairing(
        const EncryptionKey& encryptionKey, const std::shared_ptr<platform::BluetoothCentral>& central);
    void complete(Result result);

    std::optional<EncryptionKey> m_existingEncryptionKey;
    SerialNumber m_serialNumber;
    LockId m_lockId;
    EllipticCurve m_keyPair;
    std::unique_ptr<platform::BluetoothPeripheralManager> m_manager;
    platform::BluetoothRadio::State m_radioState = platform::BluetoothRadio::State::unknown;
    State m_state;
    Progress m_progress;
    Completion m_completion;
    QUuid m_central;
    // The central's challenge this pairing decrypted, and the answer it got: one per pairing.
    std::optional<std::pair<QByteArray, QByteArray>> m_remoteChallenge;
};

} // namespace quillmar
