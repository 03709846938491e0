#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include "app/BridgeProtocol/WebSocketHandlerProtocol.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyBrowserCommand.h"
#include "base/Error.h"
#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar {

class UserStore;

// The application's end of one plain-protocol connection (ports 35627 and 35734): reads the frame's
// command, has the router make its handler and returns the texts of the messages it answers with.
// Failures are thrown for the server's error envelope. Lives on the main thread.
class LegacyWebSocketHandler final : public WebSocketHandlerProtocol {
public:
    // The one error of the connection's own: a "type-in-window" frame that names nothing to type.
    enum class ErrorCode { invalidMessage };
    class Error final : public CodedError<ErrorCode> {
    public:
        explicit Error(ErrorCode code)
            : CodedError(code, QStringLiteral("invalidMessage"))
        {
        }
    };

    // The command of a frame; `unknownCommand` for anything but a JSON object whose "command" is one
    // of the table's names, spelt exactly.
    static LegacyBrowserCommand commandOf(const QByteArray& frame);

    LegacyWebSocketHandler(QString browser, quint16 port, platform::ExecutableIdentity program,
        std::shared_ptr<UserStore> userStore, std::shared_ptr<LegacyCommandRouter> router);

    QCoro::Task<QStringList> handle(QString text) override;
    void connectionClosed() override;

    // "browser:port"
    QString description() const;
    // The account of a confirmation not consumed yet.
    std::optional<UserId> forceGetVaultObject() const { return *m_forceGetVaultObject; }

private:
    // Whether web credentials are withheld; consumes a pending confirmation into `connection`.
    void judgeKeys(LegacyCommandRouter::Connection& connection);

    QString m_browser;
    quint16 m_port;
    platform::ExecutableIdentity m_program;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<LegacyCommandRouter> m_router;
    // Shared with the confirmation action that a request handler may run after this connection is
    // gone; it then changes nothing.
    std::shared_ptr<std::optional<UserId>> m_forceGetVaultObject = std::make_shared<std::optional<UserId>>();
    // Stands for the connection while it is open; its requests' waits for the user's answer end when
    // it goes.
    std::unique_ptr<QObject> m_presence = std::make_unique<QObject>();
};

} // namespace quillmar
