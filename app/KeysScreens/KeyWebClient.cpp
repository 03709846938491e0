#include "app/KeysScreens/KeyWebClient.h"

#include "app/KeysScreens/KeyRequests.h"
#include "core/KeyDevices/Key.h"
#include "core/Networking/NetworkRequest.h"

namespace quillmar {

namespace {

// Sends `request` and drops the bare envelope. Holds the client and takes the record by value, so a
// caller's arguments need not outlive the request.
template <typename R> QCoro::Task<> keyWebSendDiscarding(R request, std::shared_ptr<NetworkingClient> client)
{
    auto task = send(std::move(request), *client);
    co_await task;
}

} // namespace

KeyWebClient::KeyWebClient(std::shared_ptr<NetworkingClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<> KeyWebClient::setKeyName(LoginId loginId, SerialNumber keyId, QString newKeyName)
{
    return keyWebSendDiscarding(SetKeyNameRequest { keyId, loginId, std::move(newKeyName) }, m_client);
}

QCoro::Task<> KeyWebClient::enableKey(LoginId loginId, const Key& key)
{
    return keyWebSendDiscarding(EnableKeyRequest { { loginId, key.serialNumber() } }, m_client);
}

QCoro::Task<> KeyWebClient::disableKey(LoginId loginId, const Key& key)
{
    return keyWebSendDiscarding(DisableKeyRequest { { loginId, key.serialNumber() } }, m_client);
}

QCoro::Task<> KeyWebClient::setEmailPreferences(QString email, LockId lockId, bool canSendEmails)
{
    return keyWebSendDiscarding(SetEmailPreferencesRequest { std::move(email), lockId, canSendEmails }, m_client);
}

} // namespace quillmar
