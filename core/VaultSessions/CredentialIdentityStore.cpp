#include "core/VaultSessions/CredentialIdentityStore.h"

#include <QSet>

#include "core/Foundation/RegexUtil.h"
#include "core/Foundation/URLUtil.h"
#include "core/Vault/VaultObject.h"
#include "platform/CredentialIdentities/CredentialIdentities.h"

namespace quillmar {

namespace credentialIdentityDetail {

platform::PasswordCredentialIdentity passwordIdentity(const VaultObject& item, const QString& url)
{
    // A shared item's record names the member too, so that each member's copy leads back to itself.
    QString record = item.credId().uuidString();
    if (!item.users().isEmpty()) {
        record += u'?' + item.users().first().userId().uuidString();
    }
    const auto type = URLUtil::isDomainName(url) ? platform::CredentialServiceIdentifier::Type::domain
                                                 : platform::CredentialServiceIdentifier::Type::URL;
    return { { url.toLower(), type }, item.username(), record, item.totalUsageCount() };
}

} // namespace credentialIdentityDetail

CredentialIdentityStore::CredentialIdentityStore(
    std::shared_ptr<platform::CredentialIdentities> identities, bool runsAsAutoFillExtension)
    : m_identities(std::move(identities))
    , m_firstRun(!runsAsAutoFillExtension)
{
}

void CredentialIdentityStore::saveAllIdentities(const Items& items)
{
    // Used up by the first full save even when the system store turns out to be disabled.
    save(items, m_firstRun.exchange(false));
}

void CredentialIdentityStore::saveIdentities(const Items& items)
{
    save(items, false);
}

void CredentialIdentityStore::removeIdentities(const Items& items)
{
    if (!m_identities->isEnabled()) {
        return;
    }
    m_identities->remove(makeCredentialIdentities(items));
}

void CredentialIdentityStore::save(const Items& items, bool replace)
{
    if (!m_identities->isEnabled()) {
        return;
    }
    const QList<platform::CredentialIdentity> identities = makeCredentialIdentities(items);
    if (replace) {
        m_identities->replace(identities);
    } else {
        m_identities->save(identities);
    }
}

QList<platform::CredentialIdentity> CredentialIdentityStore::makeCredentialIdentities(const Items& items)
{
    QList<platform::CredentialIdentity> identities;
    for (const auto& item : items) {
        for (platform::PasswordCredentialIdentity& identity : makePasswordIdentities(*item)) {
            identities.append(std::move(identity));
        }
        if (const auto passkey = item->passkey()) {
            // `passkey()` only yields passkeys with a valid id.
            const PasskeyId passkeyId = *passkey->id();
            identities.append(platform::PasskeyCredentialIdentity { passkey->rpId(), item->username(),
                passkey->credentialIdBytes().value_or(QByteArray()), passkey->userHandle(),
                item->credId().uuidString() + u'?' + passkeyId.uuidString() });
        }
    }
    return identities;
}

QList<platform::PasswordCredentialIdentity> CredentialIdentityStore::makePasswordIdentities(const VaultObject& item)
{
    QList<platform::PasswordCredentialIdentity> identities;
    // Per item: the same site in two items gives each item its own identity.
    QSet<QString> seenDomains;
    for (const CredWeb& web : item.allCredWebs()) {
        const QString url = web.url();
        const QString navigateUrl = web.navigateUrl();
        const QString urlDomain = URLUtil::prettyDomainName(url);
        const QString navigateDomain = URLUtil::prettyDomainName(navigateUrl);

        const bool offersNavigateUrl = RegexUtil::isURL(navigateUrl) && !seenDomains.contains(navigateDomain);
        if (RegexUtil::isURL(url) && !seenDomains.contains(urlDomain)) {
            seenDomains.insert(urlDomain);
            identities.append(credentialIdentityDetail::passwordIdentity(item, url));
            if (navigateDomain != urlDomain && offersNavigateUrl) {
                seenDomains.insert(navigateDomain);
                identities.append(credentialIdentityDetail::passwordIdentity(item, navigateUrl));
            }
        } else if (offersNavigateUrl) {
            seenDomains.insert(navigateDomain);
            identities.append(credentialIdentityDetail::passwordIdentity(item, navigateUrl));
        }
    }
    return identities;
}

} // namespace quillmar
