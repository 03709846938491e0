#pragma once

#include <functional>
#include <memory>
#include <variant>

#include <QString>

#include "app/BridgeProtocol/WebSocketRequestHandler.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class NotificationCenter;
class UserStore;

// "open-app": brings the application to the front and, for a page naming an account, switches to
// that account and asks the main window to show an item or the add-password form. Answers nothing.
class OpenAppHandler final : public WebSocketRequestHandler {
public:
    struct AddPassword {
        UserId userId;
        QString url;
    };
    struct Password {
        UserId userId;
        VaultObjectId credId;
    };
    struct App { };
    using Command = std::variant<AddPassword, Password, App>;

    // `activate` brings the application in front of the others.
    OpenAppHandler(
        std::shared_ptr<UserStore> userStore, NotificationCenter& notifications, std::function<void()> activate);

    // {"page"}
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

    // "add-password/<account>/<url>" (the URL as sent), "password/<account>/<item>", anything else
    // `App`; the patterns are found anywhere in the page, in either letter case.
    static Command parse(const QString& page);

    // The id of a page path's UUID text in canonical form (8-4-4-4-12 hexadecimal digits, either
    // letter case), else none.
    static std::optional<LowercaseUUID> canonicalUuid(const QString& text);
    // Makes the account active unless it already is. An account nobody on this computer holds
    // changes nothing and gives false: switching to it would leave no account active.
    static bool makeActive(UserStore& userStore, const UserId& userId);

private:
    std::shared_ptr<UserStore> m_userStore;
    NotificationCenter& m_notifications;
    std::function<void()> m_activate;
};

} // namespace quillmar
