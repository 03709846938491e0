#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QString>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class NotificationCenter;
class UserStore;

// "open-app" of the plain protocol: brings the application to the front and opens the place the
// page path names: a key by its number, the password list (for an account, with an item given by id
// or found by web address), or the flow that adds a key. Answers nothing.
class LegacyOpenAppHandler final : public LegacyWebSocketRequestHandler {
public:
    // Shows the key with this number; without one, only brings the application forward.
    struct Quillmar {
        std::optional<qint64> number;
    };
    struct PasswordManager {
        std::optional<UserId> userId;
        std::optional<QString> url;
        std::optional<VaultObjectId> credId;
    };
    struct AddQuillmar { };
    using Command = std::variant<Quillmar, PasswordManager, AddQuillmar>;

    // `activate` brings the application in front of the others.
    LegacyOpenAppHandler(
        std::shared_ptr<UserStore> userStore, NotificationCenter& notifications, std::function<void()> activate);

    // {"data": {"page"}}
    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

    // "add-quillmar", "password-manager", "quillmars", "quillmars/<n>" (either case),
    // "password-manager/<account>[/url:<text>|/id:<item>]"; anything else only activates.
    static Command parse(const QString& page);

private:
    void showKey(qint64 number);
    void showPasswords(const PasswordManager& command);

    std::shared_ptr<UserStore> m_userStore;
    NotificationCenter& m_notifications;
    std::function<void()> m_activate;
};

} // namespace quillmar
