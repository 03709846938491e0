#include "app/LegacyBridge/LegacyWebSocketHandler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "core/Account/UserStore.h"

namespace quillmar {

LegacyBrowserCommand LegacyWebSocketHandler::commandOf(const QByteArray& frame)
{
    const QJsonValue command = QJsonDocument::fromJson(frame).object().value(QStringLiteral("command"));
    const std::optional<LegacyBrowserCommand> known
        = command.isString() ? enumFromRawValue<LegacyBrowserCommand>(command.toString()) : std::nullopt;
    if (!known) {
        throw WebSocketError(WebSocketErrorCode::unknownCommand);
    }
    return *known;
}

LegacyWebSocketHandler::LegacyWebSocketHandler(QString browser, quint16 port, platform::ExecutableIdentity program,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<LegacyCommandRouter> router)
    : m_browser(std::move(browser))
    , m_port(port)
    , m_program(std::move(program))
    , m_userStore(std::move(userStore))
    , m_router(std::move(router))
{
}

QString LegacyWebSocketHandler::description() const
{
    return m_browser + u':' + QString::number(m_port);
}

void LegacyWebSocketHandler::connectionClosed()
{
    m_presence.reset();
}

void LegacyWebSocketHandler::judgeKeys(LegacyCommandRouter::Connection& connection)
{
    if (std::optional<UserId> confirmed = std::exchange(*m_forceGetVaultObject, std::nullopt)) {
        connection.keyOutOfRange = false;
        connection.confirmedUser = std::move(confirmed);
        return;
    }
    connection.keyOutOfRange
        = m_userStore && !m_userStore->allKeys().isEmpty() && m_userStore->allActiveKeys().isEmpty();
}

QCoro::Task<QStringList> LegacyWebSocketHandler::handle(QString text)
{
    const QByteArray frame = text.toUtf8();
    const LegacyBrowserCommand command = commandOf(frame);

    LegacyCommandRouter::Connection connection;
    connection.browser = m_browser;
    connection.program = m_program;
    connection.presence = QPointer<QObject>(m_presence.get());
    if (command == LegacyBrowserCommand::getVaultObject) {
        judgeKeys(connection);
    }
    connection.passwordConfirmed = [flag = std::weak_ptr(m_forceGetVaultObject)](const UserId& userId) {
        if (const auto force = flag.lock()) {
            *force = userId;
        }
    };
    // The router and handler are held by this frame's run, whatever becomes of the connection.
    const std::shared_ptr<LegacyCommandRouter> router = m_router;
    std::unique_ptr<LegacyWebSocketRequestHandler> handler = router->makeHandler(command, connection);
    if (!handler) {
        throw WebSocketError(WebSocketErrorCode::error);
    }
    auto handling = handler->handle(frame);
    const LegacyMessages messages = co_await handling;

    QStringList texts;
    for (const std::shared_ptr<const LegacyWebSocketResponseProtocol>& message : messages) {
        if (!message) {
            continue;
        }
        if (std::optional<QString> encoded = message->messageText()) {
            texts.append(std::move(*encoded));
        }
    }
    co_return texts;
}

} // namespace quillmar
