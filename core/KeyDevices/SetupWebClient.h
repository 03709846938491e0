#pragma once

#include <memory>

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/KeyDevices/SetupRequests.h"

namespace quillmar {

class NetworkingClient;

// Pairing a key with an account and registering this computer as a lock: each operation sends one
// record through the shared transport and passes every error on unchanged.
class SetupWebClient {
public:
    explicit SetupWebClient(std::shared_ptr<NetworkingClient> client);

    QCoro::Task<InitiatePairResponse> initiatePair(LoginId loginId, SerialNumber keyId, bool isFirstTime);
    QCoro::Task<QString> getKeyName(LoginId loginId, SerialNumber keyId);
    QCoro::Task<PairStatusResponse> getPairStatus(LoginId loginId);
    QCoro::Task<> removeKeyFromLock(LoginId loginId, SerialNumber keyId, LockId lockId);
    QCoro::Task<SerialNumber> getKeySerialNumber(LoginId loginId);
    // Fills "os" and "hardwareName" from this computer when it is called.
    QCoro::Task<> registerLock(LoginId loginId, LockId lockId);
    QCoro::Task<> pair(LoginId loginId, LockId lockId, QString keyName, FirmwareVersion keyFirmwareVersion,
        SerialNumber keyId, GCMObject<KeyEncryptionKey> KEK, VaultKey vaultKey, bool isFirstTime);
    QCoro::Task<> readyToPair(LoginId loginId, LockId lockId);

private:
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
