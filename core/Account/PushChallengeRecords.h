#pragma once

#include <optional>
#include <tuple>

#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/SerialNumber.h"

// The records of the push-challenge gateway. Requests use snake-case keys ("request_id"), answers
// camel-case keys; both are part of the gateway's protocol.
namespace quillmar {

class EncryptionKey;

// One approval challenge enciphered for one phone key.
struct KeyChallenge {
    QString serial;
    QString challenge;

    // Nothing when the challenge is not hexadecimal or not whole 16-byte blocks.
    static std::optional<KeyChallenge> make(
        const SerialNumber& serialNumber, const EncryptionKey& encryptionKey, const QString& challengeValue);

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"serial", &KeyChallenge::serial },
            json::Field { u"challenge", &KeyChallenge::challenge } };
    }
};

// Posted to the gateway, which answers with an `OTPResponse`.
struct OTPChallengeRequest {
    static constexpr QStringView gatewayPath = u"/prod/v1/push-challenge";

    QString requestId;
    QList<KeyChallenge> keyChallenge;
    QString webUrl;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"request_id", &OTPChallengeRequest::requestId },
            json::Field { u"key_challenge", &OTPChallengeRequest::keyChallenge },
            json::Field { u"web_url", &OTPChallengeRequest::webUrl } };
    }
};

// Asks the gateway for the state of approval requests; it answers with an `OTPChallengeResponse`.
struct OTPChallengeResponseRequest {
    static constexpr QStringView gatewayPath = u"/prod/v1/challenge-response";

    QList<QString> requestIds;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"request_ids", &OTPChallengeResponseRequest::requestIds } };
    }
};

// The answer given on a phone key.
struct OTPUserResponse {
    QString challengeResponse;
    bool approvalStatus = false;
    QString keySerial;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"challengeResponse", &OTPUserResponse::challengeResponse },
            json::Field { u"approvalStatus", &OTPUserResponse::approvalStatus },
            json::Field { u"keySerial", &OTPUserResponse::keySerial } };
    }
};

// The gateway's state of one approval request; the times are the gateway's own texts.
struct ChallengeResponse {
    QString requestId;
    bool completed = false;
    QString createdAt;
    std::optional<QString> updatedAt;
    std::optional<OTPUserResponse> userResponse;
    QString webUrl;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"requestId", &ChallengeResponse::requestId },
            json::Field { u"completed", &ChallengeResponse::completed },
            json::Field { u"createdAt", &ChallengeResponse::createdAt },
            json::Field { u"updatedAt", &ChallengeResponse::updatedAt },
            json::Field { u"userResponse", &ChallengeResponse::userResponse },
            json::Field { u"webUrl", &ChallengeResponse::webUrl } };
    }
};

struct OTPChallengeResponse {
    QList<ChallengeResponse> pendingChallenges;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"pendingChallenges", &OTPChallengeResponse::pendingChallenges } };
    }
};

// The gateway's answer to a challenge post.
struct OTPResponse {
    QString message;

    static constexpr auto fields() { return std::tuple { json::Field { u"message", &OTPResponse::message } }; }
};

} // namespace quillmar
