#include "core/Vault/VaultObjectMatching.h"

#include <algorithm>

#include <QSet>

#include "base/QMLogger.h"
#include "core/Foundation/URLUtil.h"
#include "core/Foundation/UuidBytes.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

QStringList VaultObjectMatching::siteDomains(const QStringList& domains)
{
    QStringList sites;
    sites.reserve(domains.size());
    for (const QString& domain : domains) {
        sites.append(URLUtil::prettyDomainName(domain));
    }
    return sites;
}

std::optional<QString> VaultObjectMatching::siteOf(const CredWeb& web)
{
    const QString navigateUrl = web.navigateUrl();
    if (!navigateUrl.isEmpty()) {
        return URLUtil::prettyDomainName(navigateUrl);
    }
    const QString url = web.url();
    if (url.isEmpty() || !URLUtil::isValidURL(url)) {
        return std::nullopt;
    }
    return URLUtil::prettyDomainName(url);
}

bool VaultObjectMatching::matchesSite(const VaultObject& item, const QStringList& sites)
{
    for (const VaultUsage& usage : item.usages()) {
        if (const CredWeb* web = usage.web()) {
            const auto site = siteOf(*web);
            if (site && sites.contains(*site)) {
                return true;
            }
        }
    }
    return false;
}

void VaultObjectMatching::logFoundPasskey(const CredPasskey& passkey)
{
    QMLogger::autofill().info(
        u"Found passkey %s %s", { passkey.rpId(), passkey.id() ? passkey.id()->description() : QString() });
}

bool VaultObjectMatching::matchesPasskey(const VaultObject& item, const QString& rpId, const QList<QByteArray>& allowed)
{
    const auto passkey = item.passkey();
    if (!passkey || !passkey->hasSameHost(rpId)) {
        return false;
    }
    logFoundPasskey(*passkey);
    return allowed.isEmpty() || allowed.contains(*passkey->credentialIdBytes());
}

VaultObjectList VaultObjectMatching::filteredObjects(const VaultObjectList& items, const QStringList& domains)
{
    if (domains.isEmpty()) {
        return items;
    }
    const QStringList sites = siteDomains(domains);
    VaultObjectList matches;
    for (const auto& item : items) {
        if (matchesSite(*item, sites)) {
            matches.append(item);
        }
    }
    return matches;
}

void VaultObjectMatching::logAllowedCredentials(const QList<QByteArray>& allowedCredentials)
{
    QStringList printed;
    for (const QByteArray& credential : allowedCredentials) {
        const auto uuid = uuidFromData(credential);
        printed.append(uuid ? LowercaseUUID(*uuid).description() : QStringLiteral("nil"));
    }
    // Credential ids say which accounts a user has at a site: kept out of the stored log.
    const QString list = QLatin1Char('[') + printed.join(QStringLiteral(", ")) + QLatin1Char(']');
    QMLogger::autofill().info(u"allowedCreds: %s", { list });
}

VaultObjectList VaultObjectMatching::unitedAndSorted(
    const VaultObjectList& siteMatches, const VaultObjectList& passkeyMatches)
{
    VaultObjectList united;
    QSet<VaultObjectId> seen;
    for (const VaultObjectList* list : { &siteMatches, &passkeyMatches }) {
        for (const auto& item : *list) {
            if (!seen.contains(item->credId())) {
                seen.insert(item->credId());
                united.append(item);
            }
        }
    }
    std::stable_sort(united.begin(), united.end(), [](const auto& a, const auto& b) { return *a < *b; });
    return united;
}

VaultObjectList VaultObjectMatching::filteredObjects(const VaultObjectList& items, const QStringList& domains,
    const QString& rpId, const QList<QByteArray>& allowedCredentials)
{
    logAllowedCredentials(allowedCredentials);
    const VaultObjectList siteMatches = domains.isEmpty() ? VaultObjectList() : filteredObjects(items, domains);
    VaultObjectList passkeyMatches;
    for (const auto& item : items) {
        if (matchesPasskey(*item, rpId, allowedCredentials)) {
            passkeyMatches.append(item);
        }
    }
    return unitedAndSorted(siteMatches, passkeyMatches);
}

std::shared_ptr<VaultObject> VaultObjectMatching::vaultObjects(
    const VaultObjectList& items, const QString& forMatchingUrl)
{
    if (forMatchingUrl.isEmpty()) {
        return nullptr;
    }
    for (const auto& item : items) {
        for (const VaultUsage& usage : item->usages()) {
            const CredWeb* web = usage.web();
            if (web && (web->url().contains(forMatchingUrl) || web->navigateUrl().contains(forMatchingUrl))) {
                return item;
            }
        }
    }
    return nullptr;
}

std::optional<std::pair<std::shared_ptr<VaultObject>, CredPasskey>> VaultObjectMatching::vaultObject(
    const VaultObjectList& items, const QByteArray& forPasskeyCredId)
{
    for (const auto& item : items) {
        const auto passkey = item->passkey();
        if (passkey && passkey->credentialIdBytes() == forPasskeyCredId) {
            return std::pair { item, *passkey };
        }
    }
    return std::nullopt;
}

} // namespace quillmar
