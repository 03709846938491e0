#include "app/BridgeProtocol/WebSocketBroadcastMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "app/BridgeProtocol/WebSocketBroadcastProtocol.h"
#include "core/Crypto/EncryptionKey2.h"
#include "core/Crypto/GCMObject.h"

namespace quillmar {

QByteArray WebSocketBroadcastMessage::encrypted(const WebSocketBroadcastProtocol& broadcast, const EncryptionKey2& key)
{
    const GCMObject<QByteArray> sealed = encrypt(key, broadcast.body(), makeNonce(NonceLength));
    QJsonObject frame;
    frame.insert(QStringLiteral("command"), rawValue(broadcast.command()).toString());
    frame.insert(QStringLiteral("data"), sealed.toJson());
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

} // namespace quillmar
