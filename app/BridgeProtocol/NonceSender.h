#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

class NetworkingClient;
class UserStore;

// The browser bridge's handshake step that goes to the web service: passes the nonce for one key and
// this computer's lock. Failures are passed on unchanged (-43 as `BrowserExtensionAPIError`).
class NonceSender {
public:
    explicit NonceSender(std::shared_ptr<NetworkingClient> client);

    QCoro::Task<> sendNonce(SerialNumber keyId, LockId lockId, QString nonce);

    // The key a browser's nonce is registered under: the first key that is not frozen (accounts and
    // their keys in stored order), else the serial number of the first account that has one; none
    // when no account gives one.
    static std::optional<SerialNumber> keyIdFor(const UserStore& userStore);

private:
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
