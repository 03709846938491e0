#include "core/Vault/VaultObjectIndex.h"

#include <algorithm>

#include <QUrl>

#include "core/Foundation/URLUtil.h"
#include "core/Foundation/SharedStorage.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

std::optional<QString> passkeyHostKey(const QString& rpId)
{
    if (rpId.isEmpty()) {
        return std::nullopt;
    }
    if (const auto host = URLUtil::hostString(QUrl(rpId))) {
        return host->toLower();
    }
    return std::nullopt;
}

} // namespace

VaultObjectIndex::VaultObjectIndex(VaultObjectList items)
    : VaultObjectIndex(std::move(items), VaultObjectIndex())
{
}

VaultObjectIndex::VaultObjectIndex(VaultObjectList items, const VaultObjectIndex& previous)
    : m_items(std::move(items))
{
    // An item without usages has nothing to parse; the others are found by their list's storage.
    QHash<const VaultUsage*, const UsageKeys*> read;
    read.reserve(previous.m_keys.size());
    for (const UsageKeys& keys : previous.m_keys) {
        if (!keys.usages.isEmpty()) {
            read.insert(keys.usages.constData(), &keys);
        }
    }
    m_keys.reserve(m_items.size());
    // Most sites stay: growing the tables as they fill would hash every key again.
    m_bySite.reserve(previous.m_bySite.size());
    m_byPasskeyHost.reserve(previous.m_byPasskeyHost.size());
    for (qsizetype position = 0; position < m_items.size(); ++position) {
        const VaultObject& item = *m_items.at(position);
        const UsageKeys* known = item.usages().isEmpty() ? nullptr : read.value(item.usages().constData());
        m_keys.append(known && sharesStorage(known->usages, item.usages()) ? *known : keysOf(item));
        file(position, m_keys.last());
    }
}

bool VaultObjectIndex::readsCurrentUsages() const
{
    for (qsizetype position = 0; position < m_items.size(); ++position) {
        const QList<VaultUsage>& usages = m_items.at(position)->usages();
        const QList<VaultUsage>& read = m_keys.at(position).usages;
        if (!sharesStorage(usages, read)) {
            return false;
        }
    }
    return true;
}

VaultObjectIndex::UsageKeys VaultObjectIndex::keysOf(const VaultObject& item)
{
    UsageKeys keys { item.usages(), {}, false, std::nullopt };
    for (const VaultUsage& usage : item.usages()) {
        if (const CredWeb* web = usage.web()) {
            if (auto site = VaultObjectMatching::siteOf(*web); site && !keys.sites.contains(*site)) {
                keys.sites.append(std::move(*site));
            }
        }
    }
    if (const auto passkey = item.passkey()) {
        keys.hasPasskey = true;
        keys.passkeyHost = passkeyHostKey(passkey->rpId());
    }
    return keys;
}

void VaultObjectIndex::file(qsizetype position, const UsageKeys& keys)
{
    for (const QString& site : keys.sites) {
        m_bySite[site].append(position);
    }
    if (!keys.hasPasskey) {
        return;
    }
    if (keys.passkeyHost) {
        m_byPasskeyHost[*keys.passkeyHost].append(position);
    } else {
        m_passkeysWithoutHost.append(position);
    }
}

QList<qsizetype> VaultObjectIndex::siteMatchPositions(const QStringList& domains) const
{
    QList<qsizetype> positions;
    for (const QString& site : VaultObjectMatching::siteDomains(domains)) {
        positions.append(m_bySite.value(site));
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

VaultObjectList VaultObjectIndex::filteredObjects(const QStringList& domains) const
{
    if (domains.isEmpty()) {
        return m_items;
    }
    VaultObjectList matches;
    for (const qsizetype position : siteMatchPositions(domains)) {
        matches.append(m_items.at(position));
    }
    return matches;
}

VaultObjectList VaultObjectIndex::filteredObjects(
    const QStringList& domains, const QString& rpId, const QList<QByteArray>& allowedCredentials) const
{
    VaultObjectMatching::logAllowedCredentials(allowedCredentials);
    const VaultObjectList siteMatches = domains.isEmpty() ? VaultObjectList() : filteredObjects(domains);

    QList<qsizetype> candidates = m_passkeysWithoutHost;
    if (const auto host = passkeyHostKey(rpId)) {
        candidates.append(m_byPasskeyHost.value(*host));
    } else {
        for (const QList<qsizetype>& positions : m_byPasskeyHost) {
            candidates.append(positions);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    VaultObjectList passkeyMatches;
    for (const qsizetype position : std::as_const(candidates)) {
        const auto& item = m_items.at(position);
        if (VaultObjectMatching::matchesPasskey(*item, rpId, allowedCredentials)) {
            passkeyMatches.append(item);
        }
    }
    return VaultObjectMatching::unitedAndSorted(siteMatches, passkeyMatches);
}

} // namespace quillmar
