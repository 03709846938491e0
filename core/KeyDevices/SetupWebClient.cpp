#include "core/KeyDevices/SetupWebClient.h"

#include "core/Foundation/DeviceInfo.h"
#include "core/Networking/NetworkRequest.h"

namespace quillmar {

SetupWebClient::SetupWebClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<InitiatePairResponse> SetupWebClient::initiatePair(LoginId loginId, SerialNumber keyId, bool isFirstTime)
{
    return send(InitiatePairRequest { loginId, keyId, isFirstTime }, *m_client);
}

QCoro::Task<QString> SetupWebClient::getKeyName(LoginId loginId, SerialNumber keyId)
{
    auto task = send(GetKeyNameRequest { loginId, keyId }, *m_client);
    const GetKeyNameResponse response = co_await task;
    co_return response.name;
}

QCoro::Task<PairStatusResponse> SetupWebClient::getPairStatus(LoginId loginId)
{
    return send(PairStatusRequest { loginId }, *m_client);
}

QCoro::Task<> SetupWebClient::removeKeyFromLock(LoginId loginId, SerialNumber keyId, LockId lockId)
{
    auto task = send(RemoveKeyFromLockRequest { loginId, keyId, lockId }, *m_client);
    co_await task;
}

QCoro::Task<SerialNumber> SetupWebClient::getKeySerialNumber(LoginId loginId)
{
    auto task = send(SetupRequest { loginId }, *m_client);
    const KeySerialNumberResponse response = co_await task;
    co_return response.keySn;
}

QCoro::Task<> SetupWebClient::registerLock(LoginId loginId, LockId lockId)
{
    const QString os = QStringLiteral("macOS ") + DeviceInfo::osVersion();
    auto task = send(RegisterLockRequest { loginId, lockId, os, DeviceInfo::name() }, *m_client);
    co_await task;
}

QCoro::Task<> SetupWebClient::pair(LoginId loginId, LockId lockId, QString keyName, FirmwareVersion keyFirmwareVersion,
    SerialNumber keyId, GCMObject<KeyEncryptionKey> KEK, VaultKey vaultKey, bool isFirstTime)
{
    auto task = send(PairRequest { loginId, lockId, keyId, std::move(keyName), keyFirmwareVersion, std::move(KEK),
                         std::move(vaultKey), isFirstTime },
        *m_client);
    co_await task;
}

QCoro::Task<> SetupWebClient::readyToPair(LoginId loginId, LockId lockId)
{
    auto task = send(ReadyToPairRequest { loginId, lockId }, *m_client);
    co_await task;
}

} // namespace quillmar
