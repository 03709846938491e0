#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/Vault/VaultObjectMatching.h"
#include "core/Vault/VaultUsage.h"

namespace quillmar {

// The items of a vault by site domain and by passkey host, so that a page's request looks at the
// few items of its site instead of every item. The item store rebuilds it after a change; its
// answers equal those of `VaultObjectMatching` over the same list.
class VaultObjectIndex {
public:
    VaultObjectIndex() = default;
    explicit VaultObjectIndex(VaultObjectList items);
    // The index `VaultObjectIndex(items)` builds, built after a few items changed: an item that still
    // holds the very usages `previous` read takes their site domains and passkey host from `previous`
    // instead of parsing its addresses again. Those follow only from the usages' texts and the suffix
    // list, which a process loads once.
    VaultObjectIndex(VaultObjectList items, const VaultObjectIndex& previous);

    const VaultObjectList& items() const { return m_items; }
    // Whether every item still holds the usages the index read: changing an item's usages, in place
    // too, gives the item a list of its own.
    bool readsCurrentUsages() const;

    VaultObjectList filteredObjects(const QStringList& domains) const;
    VaultObjectList filteredObjects(
        const QStringList& domains, const QString& rpId, const QList<QByteArray>& allowedCredentials) const;

private:
    // What the index read from one item's usages. The list is held so that its storage is not freed
    // and taken by another list: while it is held, a list with the same storage and size is a copy
    // of it, as every change to a shared list first copies it.
    struct UsageKeys {
        QList<VaultUsage> usages;
        QStringList sites;
        bool hasPasskey = false;
        // None for a passkey whose relying party has no host.
        std::optional<QString> passkeyHost;
    };

    static UsageKeys keysOf(const VaultObject& item);
    void file(qsizetype position, const UsageKeys& keys);
    QList<qsizetype> siteMatchPositions(const QStringList& domains) const;

    VaultObjectList m_items;
    // By position in `m_items`.
    QList<UsageKeys> m_keys;
    // Positions in `m_items`, ascending.
    QHash<QString, QList<qsizetype>> m_bySite;
    QHash<QString, QList<qsizetype>> m_byPasskeyHost;
    // Passkeys whose relying party has no host: compared one by one.
    QList<qsizetype> m_passkeysWithoutHost;
};

} // namespace quillmar
