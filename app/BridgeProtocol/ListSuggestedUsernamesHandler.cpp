#include "app/BridgeProtocol/ListSuggestedUsernamesHandler.h"

#include <algorithm>

#include <QJsonArray>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/VaultSessions/VaultObjectCache.h"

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
    QList<std::pair<QString, qsizetype>> entries;
    for (auto entry = tally.cbegin(); entry != tally.cend(); ++entry) {
        entries.append({ entry.key(), entry.value() });
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QJsonArray usernames;
    for (const auto& entry : entries) {
        usernames.append(entry.first);
    }
    co_return BridgeCredentialRecords::encoded(QJsonObject { { QStringLiteral("usernames"), usernames } });
}

} // namespace quillmar
