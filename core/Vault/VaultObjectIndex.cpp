#include "core/Vault/VaultObjectIndex.h"

#include <algorithm>

#include <QUrl>

#include "core/Foundation/URLUtil.h"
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

void appendPosition(QList<qsizetype>& positions, qsizetype position)
{
    if (positions.isEmpty() || positions.last() != position) {
        positions.append(position);
    }
}

} // namespace

VaultObjectIndex::VaultObjectIndex(VaultObjectList items)
    : m_items(std::move(items))
{
    for (qsizetype position = 0; position < m_items.size(); ++position) {
        const VaultObject& item = *m_items.at(position);
        for (const VaultUsage& usage : item.usages()) {
            if (const CredWeb* web = usage.web()) {
                if (const auto site = VaultObjectMatching::siteOf(*web)) {
                    appendPosition(m_bySite[*site], position);
                }
            }
        }
        if (const auto passkey = item.passkey()) {
            if (const auto host = passkeyHostKey(passkey->rpId())) {
                m_byPasskeyHost[*host].append(position);
            } else {
                m_passkeysWithoutHost.append(position);
            }
        }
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
