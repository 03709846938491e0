#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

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

    static KeyChallenge fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct OTPChallengeRequest {
    QString requestId;
    QList<KeyChallenge> keyChallenge;
    QString webUrl;

    static OTPChallengeRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct OTPChallengeResponseRequest {
    QList<QString> requestIds;

    static OTPChallengeResponseRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// The answer given on a phone key.
struct OTPUserResponse {
    QString challengeResponse;
    bool approvalStatus = false;
    QString keySerial;

    static OTPUserResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// The gateway's state of one approval request; the times are the gateway's own texts.
struct ChallengeResponse {
    QString requestId;
    bool completed = false;
    QString createdAt;
    std::optional<QString> updatedAt;
    std::optional<OTPUserResponse> userResponse;
    QString webUrl;

    static ChallengeResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct OTPChallengeResponse {
    QList<ChallengeResponse> pendingChallenges;

    static OTPChallengeResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// The gateway's answer to a challenge post.
struct OTPResponse {
    QString message;

    static OTPResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

} // namespace quillmar
