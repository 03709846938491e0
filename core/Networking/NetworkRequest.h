#pragma once

#include <concepts>

#include <QString>

#include "core/Foundation/ServiceKeys.h"
#include "core/Networking/NetworkingClient.h"

namespace quillmar {

// A self-sending request record: its JSON form is the body, `path` names the endpoint, `Response`
// is the record of a successful answer and `Error` the type its status codes are read as. A record
// may override `pathPrefix` ("api"), `httpMethod` (POST) and `retryCount` (0).
template <typename R>
concept NetworkRequest = json::EncodableRecord<R> && APIErrorType<typename R::Error> && requires {
    typename R::Response;
    { R::path } -> std::convertible_to<QStringView>;
};

template <NetworkRequest R>
constexpr QStringView requestPathPrefix()
{
    if constexpr (requires { R::pathPrefix; }) {
        return R::pathPrefix;
    } else {
        return u"api";
    }
}

template <NetworkRequest R>
constexpr HTTPMethod requestHttpMethod()
{
    if constexpr (requires { R::httpMethod; }) {
        return R::httpMethod;
    } else {
        return HTTPMethod::Post;
    }
}

template <NetworkRequest R>
constexpr int requestRetryCount()
{
    if constexpr (requires { R::retryCount; }) {
        return R::retryCount;
    } else {
        return 0;
    }
}

// Sends the record to "/" + prefix + "/" + path with the basic credential and up to three attempts
// on time-outs (the record's own retry count is not consulted), and decodes its answer.
template <NetworkRequest R>
QCoro::Task<typename R::Response> send(R request, NetworkingClient& client)
{
    const QByteArray body = json::encodeToBytes(request);
    const QString path = u'/' + requestPathPrefix<R>().toString() + u'/' + QStringView(R::path).toString();
    auto sending = client.makeRequest(NetworkPath::literal(path), requestHttpMethod<R>(), body,
        ExpectedError::of<typename R::Error>(), APICredential::Basic, 3);
    const QByteArray answer = co_await std::move(sending);
    co_return QMJSONDecoder::decode<typename R::Response>(answer);
}

} // namespace quillmar

namespace quillmar {

// The same through the shared client of the service container.
template <NetworkRequest R>
QCoro::Task<typename R::Response> send(R request)
{
    const std::shared_ptr<NetworkingClient> client = ServiceContainer::shared().resolve(ServiceKeys::networkClient);
    auto sending = send(std::move(request), *client);
    co_return co_await std::move(sending);
}

} // namespace quillmar
