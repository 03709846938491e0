#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include "app/BridgeProtocol/BrowserCommand.h"
#include "app/BridgeProtocol/WebSocketHandlerProtocolV3.h"
#include "core/Crypto/GCMObject.h"

namespace quillmar {

class AppAuthExchange;
class BrowserCommandRouter;
class DebuggingSupport;

// The application's end of one encrypted-protocol connection: recognises the key exchange and keeps
// its session key, opens each request's payload under that key, runs the command's handler and seals
// its answer under a fresh 16-byte nonce. Failures are thrown for the server's error envelope.
class WebSocketHandler final : public WebSocketHandlerProtocolV3 {
public:
    // The request envelope after the key exchange.
    struct Request {
        QString commandText;
        BrowserCommand command;
        std::optional<QString> senderId;
        std::optional<GCMObject<QByteArray>> data;

        // Throws `DecodingError` for anything but {"command": a known wire name, "senderId"?: text or
        // null, "data"?: a sealed object or null}.
        static Request fromJson(const QByteArray& frame);
    };

    WebSocketHandler(QString browser, quint16 port, std::shared_ptr<AppAuthExchange> exchange,
        std::shared_ptr<BrowserCommandRouter> router, std::shared_ptr<const DebuggingSupport> debugging = {});

    QCoro::Task<QStringList> handle(QString text) override;
    std::optional<EncryptionKey2> encryptionKey() const override { return m_encryptionKey; }
    void connectionClosed() override;

    // "browser:port"
    QString description() const;

    static constexpr qsizetype ReplyNonceLength = 16;

private:
    QString m_browser;
    quint16 m_port;
    std::shared_ptr<AppAuthExchange> m_exchange;
    std::shared_ptr<BrowserCommandRouter> m_router;
    std::shared_ptr<const DebuggingSupport> m_debugging;
    std::optional<EncryptionKey2> m_encryptionKey;
    // Stands for the connection while it is open; its requests' waits for a person end when it goes.
    std::unique_ptr<QObject> m_presence = std::make_unique<QObject>();
};

} // namespace quillmar
