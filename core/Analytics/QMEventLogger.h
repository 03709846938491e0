#pragma once

#include <concepts>
#include <memory>
#include <optional>

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "core/Analytics/LogEventRequest.h"
#include "core/Foundation/VaultSessionRequesting.h"

namespace quillmar {

// What a report needs of a vault item: its web address, if it has one, and its title.
template <typename Item>
concept ReportableVaultItem = requires(const Item& item)
{
    {
        item.websiteURL()
        } -> std::convertible_to<std::optional<QUrl>>;
    {
        item.title()
        } -> std::convertible_to<QString>;
};

// Reports what a user did with a vault item to the web service's event log. Best effort: a report
// that fails is written to the log and otherwise dropped, so it never changes the outcome of the
// action it describes. Callers await a report; it never throws.
class NetworkingClient;

class QMEventLogger {
public:
    using Event = LogEventRequest::Event;
    using UserId = TypesafeWrapper<LowercaseUUID, User>;

    // Reports `website` unchanged through `client`, under the current vault session of `sessionManager`'s user.
    static QCoro::Task<> logEvent(Event event, UserId userId, std::shared_ptr<VaultSessionRequesting> sessionManager,
        std::shared_ptr<NetworkingClient> client, QString website);

    // Reports the item's web address, or its title when it has none.
    template <ReportableVaultItem Item>
    static QCoro::Task<> logEvent(Event event, UserId userId, std::shared_ptr<VaultSessionRequesting> sessionManager,
        std::shared_ptr<NetworkingClient> client, const Item& vaultObject)
    {
        return logEvent(event, std::move(userId), std::move(sessionManager), std::move(client),
            websiteText(vaultObject.websiteURL(), vaultObject.title()));
    }

    static QString websiteText(const std::optional<QUrl>& websiteURL, const QString& title);
};

} // namespace quillmar
