#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QStringList>

#include <qcoro/qcorotask.h>

#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/OnWorker.h"
#include "core/Networking/NetworkMonitoring.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/Networking/WebRequestError.h"
#include "core/Networking/WebRequestPerforming.h"

namespace quillmar {

// The one way to the web service. Refuses to start while the monitor reports no connectivity, logs
// each attempt by endpoint name (never a body), hands the request to its transport, repeats it after
// a time-out within the request's attempts, and turns transfer failures into `WebRequestError`.
// Every other error (the request's own error type, `APIError`, `UnexpectedAPIResponseError`,
// decoding errors) reaches the caller unchanged. Calls may run concurrently; the client holds no
// state that changes. The service container holds the one client under "networkClient"; the clients
// of the endpoint areas (authentication, two-factor, vault) send their records through it.
class NetworkingClient {
public:
    NetworkingClient(
        std::shared_ptr<WebRequestPerforming> requestPerformer, std::shared_ptr<NetworkMonitoring> networkMonitor);
    virtual ~NetworkingClient();
    NetworkingClient(const NetworkingClient&) = delete;
    NetworkingClient& operator=(const NetworkingClient&) = delete;

    // Endpoint names whose requests are never logged with "Making request to".
    const QStringList urlLoggingExclude { QStringLiteral("vault-status") };

    const std::shared_ptr<NetworkMonitoring>& networkMonitor() const { return m_networkMonitor; }
    const std::shared_ptr<WebRequestPerforming>& requestPerformer() const { return m_requestPerformer; }

    // Sends `requestData` and returns the answer's body. Retry counts below 2 mean one attempt; only
    // time-outs are retried, at once and with the same request.
    virtual QCoro::Task<QByteArray> makeRequest(NetworkPath path, HTTPMethod requestMethod,
        std::optional<QByteArray> requestData, ExpectedError expectedError, APICredential apiCredential,
        int retryCount);

    // Encodes `requestObject` as the JSON body (`std::nullopt` for none) and decodes the answer as
    // `Response` with `QMJSONDecoder`, on a worker thread when it is larger than
    // `QMJSONDecoder::LargestReadInPlace`. An encoding failure is thrown before anything is sent.
    template <typename Response, typename Request>
    requires json::Encodable<Request> || std::same_as<Request, std::nullopt_t> QCoro::Task<Response> makeRequest(
        NetworkPath path, HTTPMethod requestMethod, Request requestObject, ExpectedError expectedError,
        APICredential apiCredential, int retryCount)
    {
        std::optional<QByteArray> body;
        if constexpr (!std::same_as<Request, std::nullopt_t>) {
            body = json::encodeToBytes(requestObject);
        }
        auto sending
            = makeRequest(std::move(path), requestMethod, std::move(body), expectedError, apiCredential, retryCount);
        QByteArray answer = co_await std::move(sending);
        if (answer.size() <= QMJSONDecoder::LargestReadInPlace) {
            co_return QMJSONDecoder::decode<Response>(std::move(answer));
        }
        auto decoding = decodeOnWorker<Response>(std::move(answer));
        Response response = co_await decoding;
        co_return response;
    }

    // Decodes `answer` as `Response` on a worker thread. The worker holds the text's only reference, so
    // that it goes as soon as it is read.
    template <typename Response> static QCoro::Task<Response> decodeOnWorker(QByteArray answer)
    {
        return onWorker([answer = std::move(answer)]() mutable {
            return QMJSONDecoder::decode<Response>(std::exchange(answer, {}));
        });
    }

    // Waits for an answer whose content the operation does not need (it still has to decode).
    template <typename Answer> static QCoro::Task<> dropAnswer(QCoro::Task<Answer> task) { co_await std::move(task); }

private:
    std::shared_ptr<WebRequestPerforming> m_requestPerformer;
    std::shared_ptr<NetworkMonitoring> m_networkMonitor;
};

} // namespace quillmar
