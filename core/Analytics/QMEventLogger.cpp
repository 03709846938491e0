#include "core/Analytics/QMEventLogger.h"

#include "base/QMLogger.h"
#include "core/Networking/NetworkRequest.h"

namespace quillmar {

namespace {

// The service's answer is only a status envelope, which a report does not examine.
QCoro::Task<> sendReport(LogEventRequest request, std::shared_ptr<NetworkingClient> client)
{
    auto sending = send(std::move(request), *client);
    co_await std::move(sending);
}

} // namespace

QString QMEventLogger::websiteText(const std::optional<QUrl>& websiteURL, const QString& title)
{
    // The encoded form: a decoded address would carry raw spaces and non-ASCII text to the service.
    return websiteURL ? websiteURL->toString(QUrl::FullyEncoded) : title;
}

QCoro::Task<> QMEventLogger::logEvent(Event event, UserId userId,
    std::shared_ptr<VaultSessionRequesting> sessionManager, std::shared_ptr<NetworkingClient> client, QString website)
{
    try {
        // Built as a named value: g++ 12 destroys temporaries made inside a co_await expression twice.
        VaultSessionRequesting::Operation report
            = [event, userId, website, client](VaultSessionRequesting::SessionId token) {
                  return sendReport(
                      LogEventRequest { userId, token, event,
                          LogEventRequest::AdditionalData { LogEventRequest::platformName.toString(), website } },
                      client);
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
