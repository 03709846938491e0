#pragma once

#include <concepts>

#include <QString>

#include "core/Networking/NetworkingClient.h"

namespace quillmar {

// A request record that knows where it goes: its JSON form is the body, `path` names the endpoint,
// `Response` is the record of a successful answer and `Error` the type its status codes are read as.
// A record may declare `httpMethod` (POST), `credential` (none), `retryCount` (0: one attempt),
// `answerSizeLimit` (`AnswerSizeLimit::record`: the largest answer it accepts) and `pathPrefix`.
// Without a prefix the endpoint lives at "/api/" + path and is logged by its bare name; a record with
// a prefix is sent to "/" + prefix + "/" + path and logged by that whole path.
template <typename R>
concept NetworkRequest = json::Encodable<R> && APIErrorType<typename R::Error> && requires
{
    typename R::Response;
    {
        R::path
        } -> std::convertible_to<QStringView>;
};

template <NetworkRequest R> constexpr qint64 requestAnswerSizeLimit()
{
    if constexpr (requires { R::answerSizeLimit; }) {
        return R::answerSizeLimit;
    } else {
        return AnswerSizeLimit::record;
    }
}

template <NetworkRequest R> NetworkPath requestPath()
{
    const QString name = QStringView(R::path).toString();
    if constexpr (requires { R::pathPrefix; }) {
        return NetworkPath::literal(u'/' + QStringView(R::pathPrefix).toString() + u'/' + name)
            .withAnswerSizeLimit(requestAnswerSizeLimit<R>());
    } else {
        return NetworkPath::api(name).withAnswerSizeLimit(requestAnswerSizeLimit<R>());
    }
}

template <NetworkRequest R> constexpr HTTPMethod requestHttpMethod()
{
    if constexpr (requires { R::httpMethod; }) {
        return R::httpMethod;
    } else {
        return HTTPMethod::post;
    }
}

template <NetworkRequest R> constexpr APICredential requestCredential()
{
    if constexpr (requires { R::credential; }) {
        return R::credential;
    } else {
        return APICredential::none;
    }
}

template <NetworkRequest R> constexpr int requestRetryCount()
{
    if constexpr (requires { R::retryCount; }) {
        return R::retryCount;
    } else {
        return 0;
    }
}

// Sends the record as its declarations say through `client` and decodes its answer. A plain
// function handing back the client's task: nothing is built as a temporary under `co_await`.
template <NetworkRequest R> QCoro::Task<typename R::Response> send(R request, NetworkingClient& client)
{
    return client.makeRequest<typename R::Response>(requestPath<R>(), requestHttpMethod<R>(), std::move(request),
        ExpectedError::of<typename R::Error>(), requestCredential<R>(), requestRetryCount<R>());
}

// Sends the record as a request of its own rather than as one operation of an area's client: to
// "/" + prefix + "/" + path (prefix "api" unless declared), logged by that whole path, with the basic
// credential and up to three attempts on time-out, whatever the record declares for its area's client.
// The account screens check a password and look up an e-mail address this way.
template <NetworkRequest R> QCoro::Task<typename R::Response> sendRecord(R request, NetworkingClient& client)
{
    QString prefix = QStringLiteral("api");
    if constexpr (requires { R::pathPrefix; }) {
        prefix = QStringView(R::pathPrefix).toString();
    }
    const auto path = NetworkPath::literal(u'/' + prefix + u'/' + QStringView(R::path).toString())
                          .withAnswerSizeLimit(requestAnswerSizeLimit<R>());
    return client.makeRequest<typename R::Response>(path, requestHttpMethod<R>(), std::move(request),
        ExpectedError::of<typename R::Error>(), APICredential::basic, 3);
}

} // namespace quillmar
