#pragma once

#include <QByteArray>

namespace quillmar {

class EncryptionKey2;
class WebSocketBroadcastProtocol;

// The frame of one broadcast for one connection: {"command", "data"} with the body sealed under the
// connection's key and a fresh 16-byte nonce.
class WebSocketBroadcastMessage {
public:
    // Throws the cipher's or the random source's error.
    static QByteArray encrypted(const WebSocketBroadcastProtocol& broadcast, const EncryptionKey2& key);

    static constexpr qsizetype NonceLength = 16;
};

} // namespace quillmar
