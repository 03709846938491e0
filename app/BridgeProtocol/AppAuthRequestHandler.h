#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "app/BridgeProtocol/AppAuthExchange.h"

namespace quillmar {

class LocalLockId;
class NonceSender;
class UserStore;

// The session-key exchange "app-auth-request": checks the extension's version, hands its nonce to the
// web service for one of the user's keys and this computer's lock, agrees a fresh AES-256 key by P-256
// Diffie-Hellman and answers with our public key, our version and the signed-in users sealed under
// the new key. Keeps no state: one object serves every connection.
class AppAuthRequestHandler final : public AppAuthExchange {
public:
    // {"command": "app-auth-request", "data": {"version", "publicKey", "nonce"}}, all text.
    struct Request {
        QString version;
        QString publicKey;
        QString nonce;

        // None unless the frame is that object with all three keys as text.
        static std::optional<Request> fromFrame(const QByteArray& frame);
    };

    static constexpr QStringView Command = u"app-auth-request";
    static constexpr QStringView OldestSupportedVersion = u"5.0.0";

    AppAuthRequestHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<NonceSender> nonceSender,
        std::shared_ptr<const LocalLockId> localLockId);

    bool recognises(const QByteArray& frame) const override;
    QCoro::Task<Result> exchange(QByteArray frame, QString browser) override;

    // Dotted versions compared as people read them: runs of the digits 0 to 9 by value, anything else
    // character by character, and a text that is the start of the other sorts first ("5.0" < "5.0.0").
    static int compareVersions(const QString& first, const QString& second);

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NonceSender> m_nonceSender;
    std::shared_ptr<const LocalLockId> m_localLockId;
};

} // namespace quillmar
