#include "app/BridgeProtocol/NonceSender.h"

#include "app/BridgeProtocol/SendNonceRequest.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Key.h"
#include "core/Networking/NetworkRequest.h"

namespace quillmar {

NonceSender::NonceSender(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<> NonceSender::sendNonce(SerialNumber keyId, LockId lockId, QString nonce)
{
    auto task = send(SendNonceRequest { std::move(nonce), keyId, lockId }, *m_client);
    co_await task;
}

std::optional<SerialNumber> NonceSender::keyIdFor(const UserStore& userStore)
{
    for (const std::shared_ptr<Key>& key : userStore.allKeys()) {
        if (!key->isFrozen()) {
            return key->serialNumber();
        }
    }
    for (const std::shared_ptr<User>& user : userStore.users()) {
        if (user->serialNumber()) {
            return user->serialNumber();
        }
    }
    return std::nullopt;
}

} // namespace quillmar
