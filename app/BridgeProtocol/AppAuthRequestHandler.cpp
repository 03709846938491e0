#include "app/BridgeProtocol/AppAuthRequestHandler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeProtocol/UserStatusBroadcast.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/Bytes.h"
#include "core/Crypto/EllipticCurve2.h"
#include "core/Crypto/EncryptionKey2.h"
#include "core/Crypto/GCMObject.h"
#include "core/Foundation/BuildInfo.h"
#include "core/KeyDevices/LocalLockId.h"

namespace quillmar {

std::optional<AppAuthRequestHandler::Request> AppAuthRequestHandler::Request::fromFrame(const QByteArray& frame)
{
    const QJsonDocument document = QJsonDocument::fromJson(frame);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("command")).toString() != Command
        || !object.value(QStringLiteral("command")).isString()) {
        return std::nullopt;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    const QJsonValue version = data.value(QStringLiteral("version"));
    const QJsonValue publicKey = data.value(QStringLiteral("publicKey"));
    const QJsonValue nonce = data.value(QStringLiteral("nonce"));
    if (!version.isString() || !publicKey.isString() || !nonce.isString()) {
        return std::nullopt;
    }
    return Request { version.toString(), publicKey.toString(), nonce.toString() };
}

AppAuthRequestHandler::AppAuthRequestHandler(std::shared_ptr<UserStore> userStore,
    std::shared_ptr<NonceSender> nonceSender, std::shared_ptr<const LocalLockId> localLockId)
    : m_userStore(std::move(userStore))
    , m_nonceSender(std::move(nonceSender))
    , m_localLockId(std::move(localLockId))
{
}

bool AppAuthRequestHandler::recognises(const QByteArray& frame) const
{
    return Request::fromFrame(frame).has_value();
}

// Only 0 to 9 make a number: another script's digit is a character like any other, since a run of
// mixed digits ("4" then an Arabic-Indic nine) has no value the text comparison below could read.
static bool isVersionDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int AppAuthRequestHandler::compareVersions(const QString& first, const QString& second)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < first.size() && j < second.size()) {
        if (isVersionDigit(first.at(i)) && isVersionDigit(second.at(j))) {
            qsizetype endI = i;
            while (endI < first.size() && isVersionDigit(first.at(endI))) {
                ++endI;
            }
            qsizetype endJ = j;
            while (endJ < second.size() && isVersionDigit(second.at(endJ))) {
                ++endJ;
            }
            // Compare the runs by value without overflowing: strip leading zeros, then length, then text.
            QStringView a = QStringView(first).mid(i, endI - i);
            QStringView b = QStringView(second).mid(j, endJ - j);
            while (a.size() > 1 && a.front() == u'0') {
                a = a.mid(1);
            }
            while (b.size() > 1 && b.front() == u'0') {
                b = b.mid(1);
            }
            if (a.size() != b.size()) {
                return a.size() < b.size() ? -1 : 1;
            }
            if (const int order = a.compare(b); order != 0) {
                return order < 0 ? -1 : 1;
            }
            i = endI;
            j = endJ;
            continue;
        }
        if (first.at(i) != second.at(j)) {
            return first.at(i) < second.at(j) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < first.size()) {
        return 1;
    }
    if (j < second.size()) {
        return -1;
    }
    return 0;
}

QCoro::Task<AppAuthExchange::Result> AppAuthRequestHandler::exchange(QByteArray frame, QString)
{
    const std::optional<Request> request = Request::fromFrame(frame);
    if (!request) {
        throw WebSocketError(WebSocketErrorCode::invalidRequest);
    }
    if (compareVersions(request->version, OldestSupportedVersion.toString()) < 0) {
        throw WebSocketError(WebSocketErrorCode::updateExtension);
    }

    const std::optional<SerialNumber> keyId = NonceSender::keyIdFor(*m_userStore);
    if (!keyId) {
        QMLogger::websocket().info(u"No paired quillmar found");
        throw WebSocketError(WebSocketErrorCode::aintGotNoQuillmars);
    }
    const std::optional<LockId> lockId = m_localLockId ? m_localLockId->value() : std::nullopt;
    if (!lockId) {
        QMLogger::websocket().error(u"Failed to send nonce: %@", { QStringLiteral("no local lock id") });
        throw WebSocketError(WebSocketErrorCode::apiError);
    }

    try {
        auto sending = m_nonceSender->sendNonce(*keyId, *lockId, request->nonce);
        co_await sending;
    } catch (const std::exception& error) {
        QMLogger::websocket().error(u"Failed to send nonce: %@", { LogArgument(error) });
        throw WebSocketError(WebSocketErrorCode::apiError);
    }

    // The peer's key must be the whole 65-byte uncompressed point (0x04, X, Y) on P-256; a 64-byte
    // key cut by one byte, or a prefix that is not 0x04, would otherwise be read as some other point.
    const auto publicKey
        = QByteArray::fromBase64Encoding(request->publicKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const EllipticCurve2 keyPair;
    QByteArray secret;
    try {
        if (!publicKey) {
            throw WebSocketError(WebSocketErrorCode::error);
        }
        secret = keyPair.sharedSecretWithX963(*publicKey);
    } catch (const std::exception& error) {
        QMLogger::websocket().error(u"Failed to handle message: %@", { LogArgument(error) });
        throw WebSocketError(WebSocketErrorCode::error);
    }
    const Bytes::WipeOnExit wipeSecret(secret);
    const EncryptionKey2 sessionKey { AESKey(secret) };

    QJsonArray users;
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        const UserStatusBroadcast::VaultUser entry = UserStatusBroadcast::VaultUser::fromUser(*user);
        users.append(QJsonObject {
            { QStringLiteral("userId"), entry.userId },
            { QStringLiteral("email"), entry.email },
            { QStringLiteral("name"), entry.name },
            { QStringLiteral("authenticated"), entry.authenticated },
        });
    }
    const GCMObject<QByteArray> sealedUsers = encrypt(
        sessionKey, QJsonDocument(users).toJson(QJsonDocument::Compact), makeNonce(WebSocketHandler::ReplyNonceLength));

    const QJsonObject reply {
        { QStringLiteral("status"), rawValue(WebSocketErrorCode::success) },
        { QStringLiteral("command"), Command.toString() },
        { QStringLiteral("data"),
            QJsonObject {
                { QStringLiteral("publicKey"), QString::fromLatin1(keyPair.x963PublicKey().toBase64()) },
                { QStringLiteral("version"), BuildInfo::bundleVersion().value_or(QString()) },
                { QStringLiteral("users"), sealedUsers.toJson() },
            } },
    };
    co_return Result { QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), sessionKey };
}

} // namespace quillmar
