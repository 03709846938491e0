#pragma once

#include "platform/Keychain/Keychain.h"

namespace quillmar::platform {

// The keychain on the desktop's Secret Service (GNOME Keyring, KWallet …) through libsecret. Each item
// is a generic password in the default collection whose attributes are the service, the account (the
// key) and, when given, the access group; its secret is the item's bytes. Calls block the calling
// thread until the service answers. When no Secret Service is reachable every call fails: the product
// never falls back to storing secrets in a plain file.
class SecretServiceKeychain : public Keychain {
public:
    SecretServiceKeychain(QString service, std::optional<QString> accessGroup);

    std::optional<QByteArray> data(const QString& key) const override;
    void set(const QByteArray& data, const QString& key) override;
    void remove(const QString& key) override;
    QStringList allKeys() const override;

protected:
    void removeAll() override;
};

} // namespace quillmar::platform
