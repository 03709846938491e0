#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

class NetworkingClient;

// The browser bridge's handshake step that goes to the web service: passes the nonce for one key and
// this computer's lock. Failures are passed on unchanged (-43 as `BrowserExtensionAPIError`).
class NonceSender {
public:
    explicit NonceSender(std::shared_ptr<NetworkingClient> client);

    QCoro::Task<> sendNonce(SerialNumber keyId, LockId lockId, QString nonce);

private:
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
