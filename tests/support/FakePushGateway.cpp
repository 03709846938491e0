#include "tests/support/FakePushGateway.h"

#include <QDateTime>

#include "core/Foundation/JsonCoding.h"
#include "tests/support/FakeWebService.h"

namespace quillmar::test {

namespace {

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

FakePushGateway::FakePushGateway(FakeWebService& service, QString prefix)
    : m_service(service)
    , m_prefix(std::move(prefix))
{
    using Response = FakeWebService::Response;
    m_service.on(
        "POST", m_prefix + OTPChallengeRequest::gatewayPath.toString(), [this](const FakeWebService::Request& request) {
            OTPChallengeRequest posted;
            try {
                posted = json::decode<OTPChallengeRequest>(request.json());
            } catch (const std::exception&) {
                return Response::json({ { "message", "Invalid request" } }, 400);
            }
            m_posted.append(posted);
            m_held.append(Held { posted, now(), std::nullopt, std::nullopt });
            return Response::json({ { "message", "Challenge sent" } });
        });
    m_service.on("POST", m_prefix + OTPChallengeResponseRequest::gatewayPath.toString(),
        [this](const FakeWebService::Request& request) {
            OTPChallengeResponseRequest query;
            try {
                query = json::decode<OTPChallengeResponseRequest>(request.json());
            } catch (const std::exception&) {
                return Response::json({ { "message", "Invalid request" } }, 400);
            }
            ++m_queries;
            OTPChallengeResponse answer;
            for (Held& held : m_held) {
                if (!query.requestIds.contains(held.request.requestId)) {
                    continue;
                }
                if (!held.answer && m_phone) {
                    held.answer = m_phone(held.request);
                    if (held.answer) {
                        held.updatedAt = now();
                    }
                }
                answer.pendingChallenges.append(ChallengeResponse { held.request.requestId, held.answer.has_value(),
                    held.createdAt, held.updatedAt, held.answer, held.request.webUrl });
            }
            return Response::json(json::encode(answer).toObject());
        });
}

QString FakePushGateway::baseUrl() const
{
    return m_service.baseUrl() + m_prefix;
}

FakePushGateway::Phone FakePushGateway::phoneWithKey(QString serial, EncryptionKey key, bool approve)
{
    return [serial = std::move(serial), key = std::move(key), approve](
               const OTPChallengeRequest& request) -> std::optional<OTPUserResponse> {
        for (const KeyChallenge& challenge : request.keyChallenge) {
            if (challenge.serial != serial) {
                continue;
            }
            const std::optional<QByteArray> opened
                = key.decrypt(Encrypted<QByteArray>(QByteArray::fromHex(challenge.challenge.toLatin1())),
                    EncryptionKey::Padding::None);
            if (!opened) {
                return std::nullopt;
            }
            return OTPUserResponse { QString::fromLatin1(opened->toHex()).toUpper(), approve, serial };
        }
        return std::nullopt;
    };
}

} // namespace quillmar::test
