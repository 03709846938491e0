#pragma once

#include <optional>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar::test {

// The keys, locks and logins of the fake web service's accounts, whichever fake holds the rest of an
// account. The service keeps one such record per account; a `FakeVault` and a `FakeKeyService` on the
// same service share one registry, so that a login issued for a vault's account may pair, and a key
// paired through the key service opens that vault. Serial numbers are matched without regard to case.
class FakeKeyRegistry {
public:
    struct Key {
        QString serialNumber;
        QString name;
        int firmwareVersion = 0;
        // The account's KEK sealed under the key's own AES key.
        QJsonObject sealedKEK;
        // The vault key bundle this key's pairing uploaded; empty for a seeded key (the account's own).
        QJsonObject vaultKey;
        bool frozen = false;
        // The locks it was taken from: it opens them no more, but stays the account's key.
        QSet<LockId> removedFrom;
    };

    void registerLogin(const UserId& userId, const LoginId& loginId);
    std::optional<UserId> loginOwner(const LoginId& loginId) const;
    bool hasLogin(const UserId& userId, const LoginId& loginId) const;

    void registerLock(const UserId& userId, const LockId& lockId);
    bool hasLock(const UserId& userId, const LockId& lockId) const;
    QSet<LockId> locks(const UserId& userId) const;

    // Adds the key, or replaces the one with its serial number in its place.
    void putKey(const UserId& userId, const Key& key);
    // Nothing when the account has no key of that serial number.
    const Key* key(const UserId& userId, const QString& serialNumber) const;
    Key* key(const UserId& userId, const QString& serialNumber);
    // The key no longer opens `lockId`; false when the account has no key of that serial number. The
    // key stays the account's: other computers still use it, and its copy of the vault key is kept.
    bool removeKeyFromLock(const UserId& userId, const QString& serialNumber, const LockId& lockId);
    // In the order they were first added.
    QList<Key> keys(const UserId& userId) const;
    // The key of that serial number of the account that registered `lockId`, unless it was taken from it.
    const Key* keyAtLock(const LockId& lockId, const QString& serialNumber) const;

private:
    struct Holder {
        QSet<LoginId> logins;
        QSet<LockId> locks;
        QHash<QString, Key> keys; // by upper-cased serial number
        QList<QString> order;
    };

    QHash<UserId, Holder> m_holders;
    QHash<LoginId, UserId> m_loginOwners;
};

} // namespace quillmar::test
