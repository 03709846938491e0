#include "app/BridgeProtocol/NonceSender.h"

#include "app/BridgeProtocol/SendNonceRequest.h"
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

} // namespace quillmar
