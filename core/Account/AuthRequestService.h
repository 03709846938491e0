#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/SerialNumber.h"

// The question to the user's phone keys whether a website may have a credential, and its answer.
// None of these records is JSON; the application's key manager drives them.
namespace quillmar {

class EncryptionKey;
class QuillmarGo;

enum class AuthResponseStatus { accepted, rejected, pending };

struct AuthRequestParam {
    QString websiteUrl;
};

// One approval request. Its challenge is drawn here, never taken from a caller, and is kept only to
// be enciphered for the keys and compared with an answer: nothing writes it to a log or a text.
class AuthRequest {
public:
    // A pending request with a fresh challenge, dated now.
    AuthRequest(QString requestID, QString websiteUrl, AuthResponseStatus status);

    const QString& requestID() const { return m_requestID; }
    const QString& websiteUrl() const { return m_websiteUrl; }
    AuthResponseStatus status() const { return m_status; }
    void setStatus(AuthResponseStatus status) { m_status = status; }
    const QDateTime& requestDate() const { return m_requestDate; }
    void setRequestDate(QDateTime date) { m_requestDate = std::move(date); }

    // 16 random bytes as 32 upper-case hexadecimal digits; for enciphering it for the phone keys.
    const QString& challengeValue() const { return m_challengeValue; }
    // Compares in constant time.
    bool matchesChallenge(const QString& challenge) const;

private:
    QString m_requestID;
    QString m_websiteUrl;
    AuthResponseStatus m_status;
    QString m_challengeValue;
    QDateTime m_requestDate;
};

// Makes approval requests; callers take this interface so that tests can hand them a double.
class AuthRequestServiceProtocol {
public:
    virtual ~AuthRequestServiceProtocol() = default;

    // A pending request for the website with a new upper-case UUID as its id.
    virtual AuthRequest generateRequest(const AuthRequestParam& params) const = 0;
};

class AuthRequestService : public AuthRequestServiceProtocol {
public:
    AuthRequest generateRequest(const AuthRequestParam& params) const override;
};

// The challenge as sent to one phone key over Bluetooth.
class AuthRequestPayload {
public:
    AuthRequestPayload(QString requestID, KeyLockId keyLockId, QString websiteUrl, QString encryptedData);

    // Enciphers the challenge for the key whose serial and AES key are given, naming the key by this
    // computer's lock id. Nothing unless the challenge is exactly one 16-byte block of hexadecimal.
    static std::optional<AuthRequestPayload> make(const SerialNumber& serialNumber, const EncryptionKey& encryptionKey,
        const LockId& localLockId, const QString& requestID, const QString& websiteUrl, const QString& challengeValue);
    // The same for a phone key, under this computer's lock id as the key knows it; nothing also while
    // that id cannot be read.
    static std::optional<AuthRequestPayload> make(
        const QuillmarGo& key, const QString& requestID, const QString& websiteUrl, const QString& challengeValue);

    const QString& requestID() const { return m_requestID; }
    const QString& websiteUrl() const { return m_websiteUrl; }
    const KeyLockId& keyLockId() const { return m_keyLockId; }
    const QString& encryptedChallengeValue() const { return m_encryptedChallengeValue; }
    void setEncryptedChallengeValue(QString value) { m_encryptedChallengeValue = std::move(value); }

private:
    QString m_requestID;
    QString m_websiteUrl;
    KeyLockId m_keyLockId;
    QString m_encryptedChallengeValue;
};

struct AuthResponse {
    QString requestID;
    AuthResponseStatus status = AuthResponseStatus::pending;
    QString challengeValue;
};

// A phone key's answer as received over Bluetooth; `response` is true when approved.
struct AuthResponsePayload {
    QString requestId;
    bool response = false;
    QString challenge;
};

} // namespace quillmar
