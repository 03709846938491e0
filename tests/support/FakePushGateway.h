#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "core/Account/PushChallengeRecords.h"
#include "core/Crypto/EncryptionKey.h"

namespace quillmar::test {

class FakeWebService;

// The push-challenge gateway on a `FakeWebService`, under a path prefix: takes challenge posts and
// answers state queries with the challenges it holds. A hook plays the phone: asked at each query
// for every challenge not yet answered, it answers it or leaves it pending.
class FakePushGateway {
public:
    // An answer, or nothing to leave the challenge pending.
    using Phone = std::function<std::optional<OTPUserResponse>(const OTPChallengeRequest&)>;

    explicit FakePushGateway(FakeWebService& service, QString prefix = QStringLiteral("/gateway"));

    // The address to give the client as its gateway.
    QString baseUrl() const;

    void setPhone(Phone phone) { m_phone = std::move(phone); }
    // A phone holding the key with `serial`: opens that key's challenge and approves or denies with it.
    static Phone phoneWithKey(QString serial, EncryptionKey key, bool approve);

    const QList<OTPChallengeRequest>& posted() const { return m_posted; }
    int queryCount() const { return m_queries; }

private:
    struct Held {
        OTPChallengeRequest request;
        QString createdAt;
        std::optional<QString> updatedAt;
        std::optional<OTPUserResponse> answer;
    };

    FakeWebService& m_service;
    QString m_prefix;
    Phone m_phone;
    QList<OTPChallengeRequest> m_posted;
    QList<Held> m_held;
    int m_queries = 0;
};

} // namespace quillmar::test
