#pragma once

#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

class Key;
class NetworkingClient;

// What the keys and locks screens change about a key or a lock on the web service: each operation
// sends one record and passes every error on unchanged; arguments are sent as given.
class KeyWebClient {
public:
    explicit KeyWebClient(std::shared_ptr<NetworkingClient> client);

    QCoro::Task<> setKeyName(LoginId loginId, SerialNumber keyId, QString newKeyName);
    // Unfreezes `key`.
    QCoro::Task<> enableKey(LoginId loginId, const Key& key);
    // Freezes `key`.
    QCoro::Task<> disableKey(LoginId loginId, const Key& key);
    QCoro::Task<> setEmailPreferences(QString email, LockId lockId, bool canSendEmails);

private:
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
