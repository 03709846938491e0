#include "core/Analytics/QMEventLogger.h"

#include "base/QMLogger.h"
#include "core/Networking/NetworkRequest.h"

namespace quillmar {

namespace {

// The service's answer is only a status envelope, which a report does not examine.
QCoro::Task<> sendReport(LogEventRequest request)
{
    co_await send(std::move(request));
}

} // namespace

QString QMEventLogger::websiteText(const std::optional<QUrl>& websiteURL, const QString& title)
{
    return websiteURL ? websiteURL->toString() : title;
}

QCoro::Task<> QMEventLogger::logEvent(
    Event event, UserId userId, std::shared_ptr<VaultSessionRequesting> sessionManager, QString website)
{
    try {
        // Built as a named value: g++ 12 destroys temporaries made inside a co_await expression twice.
        VaultSessionRequesting::Operation report = [event, userId, website](VaultSessionRequesting::SessionId token) {
            return sendReport(LogEventRequest { userId, token, event,
                LogEventRequest::AdditionalData { LogEventRequest::platformName.toString(), website } });
        };
        auto reporting = sessionManager->makeRequest(std::move(report));
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        QMLogger::generic().error(
            u"Failed to log event: %{public}s: %{public}@", { rawValue(event), LogArgument(error) });
    } catch (...) {
        QMLogger::generic().error(u"Failed to log event: %{public}s: %{public}@", { rawValue(event), "unknown error" });
    }
}

} // namespace quillmar
