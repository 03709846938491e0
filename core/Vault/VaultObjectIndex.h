#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "core/Vault/VaultObjectMatching.h"

namespace quillmar {

// The items of a vault by site domain and by passkey host, so that a page's request looks at the
// few items of its site instead of every item. The item store rebuilds it after a change; its
// answers equal those of `VaultObjectMatching` over the same list.
class VaultObjectIndex {
public:
    VaultObjectIndex() = default;
    explicit VaultObjectIndex(VaultObjectList items);

    const VaultObjectList& items() const { return m_items; }

    VaultObjectList filteredObjects(const QStringList& domains) const;
    VaultObjectList filteredObjects(
        const QStringList& domains, const QString& rpId, const QList<QByteArray>& allowedCredentials) const;

private:
    QList<qsizetype> siteMatchPositions(const QStringList& domains) const;

    VaultObjectList m_items;
    // Positions in `m_items`, ascending.
    QHash<QString, QList<qsizetype>> m_bySite;
    QHash<QString, QList<qsizetype>> m_byPasskeyHost;
    // Passkeys whose relying party has no host: compared one by one.
    QList<qsizetype> m_passkeysWithoutHost;
};

} // namespace quillmar
