#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/Vault/CredPasskey.h"
#include "core/Vault/CredWeb.h"

namespace quillmar {

class VaultObject;

using VaultObjectList = QList<std::shared_ptr<VaultObject>>;

// Selecting a user's items for a web page or a passkey request. Sites are compared as the exact
// texts `URLUtil::prettyDomainName` gives; relying parties by host, ignoring letter case.
class VaultObjectMatching {
public:
    VaultObjectMatching() = delete;

    // The site domains of page addresses or host names.
    static QStringList siteDomains(const QStringList& domains);

    // Whether one of the item's web usages belongs to one of `sites`: its address to open decides
    // when it has one, else its address when that is a valid web address.
    static bool matchesSite(const VaultObject& item, const QStringList& sites);
    // The site a web usage is matched by, or none when it has none.
    static std::optional<QString> siteOf(const CredWeb& web);

    // Whether the item's passkey answers `rpId` and, when the list is not empty, is one of `allowed`.
    static bool matchesPasskey(const VaultObject& item, const QString& rpId, const QList<QByteArray>& allowed);

    // The whole list when `domains` is empty, else the items that match a domain by site, in order.
    static VaultObjectList filteredObjects(const VaultObjectList& items, const QStringList& domains);
    // Site matches and passkey matches, each item once, sorted by title and username.
    static VaultObjectList filteredObjects(const VaultObjectList& items, const QStringList& domains,
        const QString& rpId, const QList<QByteArray>& allowedCredentials);
    // The first item one of whose web usages' addresses contains `text`.
    static std::shared_ptr<VaultObject> vaultObjects(const VaultObjectList& items, const QString& forMatchingUrl);
    // The first item whose passkey has this 16-byte id, with that passkey.
    static std::optional<std::pair<std::shared_ptr<VaultObject>, CredPasskey>> vaultObject(
        const VaultObjectList& items, const QByteArray& forPasskeyCredId);

    // The "allowedCreds" log line and the union and order of the two selections, shared with the index.
    static void logAllowedCredentials(const QList<QByteArray>& allowedCredentials);
    static void logFoundPasskey(const CredPasskey& passkey);
    static VaultObjectList unitedAndSorted(const VaultObjectList& siteMatches, const VaultObjectList& passkeyMatches);
};

} // namespace quillmar
