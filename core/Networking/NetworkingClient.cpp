#include "core/Networking/NetworkingClient.h"

#include "base/QMLogger.h"
#include "core/Networking/WebRequestError.h"

namespace quillmar {

NetworkingClient::NetworkingClient(
    std::shared_ptr<WebRequestPerforming> requestPerformer, std::shared_ptr<NetworkMonitoring> networkMonitor)
    : m_requestPerformer(std::move(requestPerformer))
    , m_networkMonitor(std::move(networkMonitor))
{
}

NetworkingClient::~NetworkingClient() = default;

QCoro::Task<QByteArray> NetworkingClient::makeRequest(NetworkPath path, HTTPMethod requestMethod,
    std::optional<QByteArray> requestData, ExpectedError expectedError, APICredential apiCredential, int retryCount)
{
    // A service on this computer (the demo's, a developer's) answers whatever the network is doing.
    if (!m_networkMonitor->isConnected() && !m_requestPerformer->staysOnThisComputer(path)) {
        throw WebRequestError::noInternetConnection();
    }
    const QMLogger& logger = QMLogger::network();
    const int attempts = retryCount >= 2 ? retryCount : 1;
    // The client may be let go of while an attempt is on its way: the attempts after it use only what
    // this call holds.
    const std::shared_ptr<WebRequestPerforming> performer = m_requestPerformer;
    const bool logged = !urlLoggingExclude.contains(path.rawValue);
    for (int attempt = 0;; ++attempt) {
        if (logged) {
            logger.info(u"Making request to %{public}s", { path.rawValue });
        }
        try {
            auto sending = performer->makeRequest(path, requestMethod, requestData, expectedError, apiCredential);
            co_return co_await std::move(sending);
        } catch (const URLError& error) {
            if (error.code() != QNetworkReply::TimeoutError) {
                logger.error(u"Request to: %{public}s | failed with error: %{public}@ | requestCount: %ld",
                    { path.rawValue, error, attempt });
                throw WebRequestError::urlError(error);
            }
            logger.error(u"Request timeout: %{public}s", { path.rawValue });
            if (attempt + 1 == attempts) {
                throw WebRequestError::requestTimeout();
            }
        }
    }
}

} // namespace quillmar
