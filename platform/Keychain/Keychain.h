#pragma once

#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/Keychain/KeychainError.h"

namespace quillmar::platform {

// The store of the product's secrets and account records: generic-password items under one service
// (and, when given, one access group), each named by its key (the item's account) and holding bytes.
// Every failure is a KeychainError; there is no silent fallback to another store.
class Keychain {
public:
    virtual ~Keychain() = default;
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    const QString& service() const { return m_service; }
    const std::optional<QString>& accessGroup() const { return m_accessGroup; }

    // The data of the item under `key`, or nothing when there is no such item.
    virtual std::optional<QByteArray> data(const QString& key) const = 0;

    // Stores `data` under `key`: updates the item when it exists, adds it otherwise.
    virtual void set(const QByteArray& data, const QString& key) = 0;

    // Deletes the item under `key`. Deleting an item that does not exist succeeds.
    virtual void remove(const QString& key) = 0;

    // Deletes every item of this service (and access group). True when they are gone (or there
    // were none), false when the backend failed; it never throws, so a clean-up always runs on.
    bool clear() noexcept;

    // The keys of every item of this service (and access group), sorted.
    virtual QStringList allKeys() const = 0;

    // Every item of this service (and access group), by key; nothing when the backend failed, which
    // is logged. Scoped like allKeys(): an unscoped listing would read other programs' secrets.
    std::optional<QMap<QString, QByteArray>> getAllItems() const noexcept;

    // The item's label as the keychain shows it: "<service> - <key>".
    QString label(const QString& key) const { return m_service + QStringLiteral(" - ") + key; }

protected:
    // Deletes every item of this service (and access group); throws KeychainError.
    virtual void removeAll() = 0;

    // Without a service the items go under the product's own; a program here has no bundle
    // identifier to take one from.
    Keychain(QString service, std::optional<QString> accessGroup)
        : m_service(service.isEmpty() ? QStringLiteral("com.quillmar.quillmarGo") : std::move(service))
        , m_accessGroup(std::move(accessGroup))
    {
    }

private:
    QString m_service;
    std::optional<QString> m_accessGroup;
};

} // namespace quillmar::platform
