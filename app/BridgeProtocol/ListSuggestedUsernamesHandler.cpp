#include "app/BridgeProtocol/ListSuggestedUsernamesHandler.h"

#include <QJsonArray>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectCacheLookups.h"

namespace quillmar {

ListSuggestedUsernamesHandler::ListSuggestedUsernamesHandler(
    std::shared_ptr<UserStore> userStore, std::shared_ptr<VaultObjectCache> cache)
    : m_userStore(std::move(userStore))
    , m_cache(std::move(cache))
{
}

QCoro::Task<std::optional<QByteArray>> ListSuggestedUsernamesHandler::handle(QByteArray)
{
    QMap<QString, qsizetype> tally;
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        const QMap<QString, qsizetype> counts = m_cache->allUsernameDict(user->id(), false, true);
        for (auto entry = counts.cbegin(); entry != counts.cend(); ++entry) {
            tally[entry.key()] += entry.value();
        }
    }
    const QJsonArray usernames = QJsonArray::fromStringList(VaultObjectCacheLookups::mostFrequentFirst(tally));
    co_return BridgeCredentialRecords::encoded(QJsonObject { { QStringLiteral("usernames"), usernames } });
}

} // namespace quillmar
