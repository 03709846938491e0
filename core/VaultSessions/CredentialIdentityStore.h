#pragma once

#include <atomic>
#include <memory>

#include <QList>

#include "platform/CredentialIdentities/CredentialIdentity.h"

namespace quillmar {

class VaultObject;

namespace platform {
class CredentialIdentities;
} // namespace platform

// Keeps the desktop's AutoFill identities in line with the vault items: each item offers one password
// identity per site domain of its web usages and, when it holds one, its passkey. One store serves
// every user of the process. The first full save of the process replaces what an earlier run left in
// the system store; every later write only adds or removes, so one user's download never wipes
// another's identities. An AutoFill extension process never replaces: the main application owns the
// full picture. No call reports an outcome.
class CredentialIdentityStore {
public:
    using Items = QList<std::shared_ptr<VaultObject>>;

    CredentialIdentityStore(std::shared_ptr<platform::CredentialIdentities> identities, bool runsAsAutoFillExtension);

    // After a full download of one user's items, with all of them.
    void saveAllIdentities(const Items& items);
    // After items were fetched one by one or updated, with those items.
    void saveIdentities(const Items& items);
    // After items were deleted, with those items: removes exactly what saving them wrote.
    void removeIdentities(const Items& items);

    // Every identity of the items, in their order: each item's password identities, then its passkey.
    static QList<platform::CredentialIdentity> makeCredentialIdentities(const Items& items);
    // One identity per site domain of the item's web usages, in usage order.
    static QList<platform::PasswordCredentialIdentity> makePasswordIdentities(const VaultObject& item);

private:
    void save(const Items& items, bool replace);

    std::shared_ptr<platform::CredentialIdentities> m_identities;
    // True until the process's first full save has been handed over, whatever came of it.
    std::atomic<bool> m_firstRun;
};

} // namespace quillmar
