#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillmar::platform {

// The attributes of one keychain daemon item; an item is named by its service and account.
struct SystemKeychainItem {
    QString label;
    QString service;
    QString account;
    QString description;
};

// The store behind the keychain daemon, step by step, so that the daemon reports which step failed.
// Items live apart from the application's own keychain items. Nothing here ever asks the user
// (a locked store stays locked).
class SystemKeychain {
public:
    enum class Lookup { Found, NotFound, Failed };

    virtual ~SystemKeychain() = default;

    // Reaches the store; false when there is none.
    virtual bool open() = 0;
    // Whether the store is unlocked; false when it is locked (never prompts).
    virtual bool unlock() = 0;

    virtual Lookup find(const QString& service, const QString& account) = 0;
    // The secret of the item; none when it is missing or cannot be read.
    virtual std::optional<QByteArray> secret(const QString& service, const QString& account) = 0;
    virtual bool create(const SystemKeychainItem& item, const QByteArray& secret) = 0;
    // Replaces the attributes and the secret of the existing item (service, account).
    virtual bool update(const SystemKeychainItem& item, const QByteArray& secret) = 0;
    virtual bool remove(const QString& service, const QString& account) = 0;
    // The accounts of every item of `service`, in the store's order, once per item; none on failure.
    virtual std::optional<QStringList> accounts(const QString& service) = 0;
    // Deletes every item of the daemon's; true when none is left.
    virtual bool removeAll() = 0;
};

} // namespace quillmar::platform
