#pragma once

#include "platform/SystemKeychain/SystemKeychain.h"

typedef struct _SecretService SecretService;
typedef struct _SecretCollection SecretCollection;

namespace quillmar::platform {

// The daemon's store on the desktop's Secret Service: items of the schema "com.quillmar.quillmard"
// (attributes "service", "account", "description"; the label as the item's label), apart from the
// application's own items. Look-ups search every collection, new items go to the default one. Secrets
// are read only from unlocked items, and nothing is ever unlocked, so no prompt appears.
class SecretServiceSystemKeychain : public SystemKeychain {
public:
    SecretServiceSystemKeychain();
    ~SecretServiceSystemKeychain() override;

    bool open() override;
    bool unlock() override;
    Lookup find(const QString& service, const QString& account) override;
    std::optional<QByteArray> secret(const QString& service, const QString& account) override;
    bool create(const SystemKeychainItem& item, const QByteArray& secret) override;
    bool update(const SystemKeychainItem& item, const QByteArray& secret) override;
    bool remove(const QString& service, const QString& account) override;
    std::optional<QStringList> accounts(const QString& service) override;
    bool removeAll() override;

private:
    SecretService* m_service = nullptr;
    SecretCollection* m_collection = nullptr;
};

} // namespace quillmar::platform
