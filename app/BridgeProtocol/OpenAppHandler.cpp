#include "app/BridgeProtocol/OpenAppHandler.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/UserIdBox.h"
#include "core/Foundation/VaultObjectIdBox.h"

namespace quillmar {

OpenAppHandler::OpenAppHandler(
    std::shared_ptr<UserStore> userStore, NotificationCenter& notifications, std::function<void()> activate)
    : m_userStore(std::move(userStore))
    , m_notifications(notifications)
    , m_activate(std::move(activate))
{
}

std::optional<LowercaseUUID> OpenAppHandler::canonicalUuid(const QString& text)
{
    return text.size() == 36 ? LowercaseUUID::fromString(text) : std::nullopt;
}

bool OpenAppHandler::makeActive(UserStore& userStore, const UserId& userId)
{
    if (!userStore.getUser(userId)) {
        return false;
    }
    const std::shared_ptr<User> active = userStore.activeUser();
    if (!active || active->id() != userId) {
        userStore.setActiveUser(userId);
    }
    return true;
}

OpenAppHandler::Command OpenAppHandler::parse(const QString& page)
{
    static const QRegularExpression addPassword(
        QStringLiteral("add-password\\/([a-f0-9\\-]+)\\/(.*)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression password(
        QStringLiteral("password\\/([a-f0-9\\-]+)\\/([a-f0-9\\-]+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch add = addPassword.match(page);
    if (add.hasMatch()) {
        const std::optional<LowercaseUUID> userId = canonicalUuid(add.captured(1));
        if (!userId) {
            return App {};
        }
        // The address is kept as the extension sent it: paths and queries are case-sensitive.
        return AddPassword { UserId(*userId), add.captured(2) };
    }
    const QRegularExpressionMatch show = password.match(page);
    if (!show.hasMatch()) {
        return App {};
    }
    const std::optional<LowercaseUUID> userId = canonicalUuid(show.captured(1));
    const std::optional<LowercaseUUID> credId = canonicalUuid(show.captured(2));
    if (!userId || !credId) {
        return App {};
    }
    return Password { UserId(*userId), VaultObjectId(*credId) };
}

QCoro::Task<std::optional<QByteArray>> OpenAppHandler::handle(QByteArray data)
{
    const QJsonObject request = BridgeCredentialRecords::payloadObject(data);
    const Command command = parse(BridgeCredentialRecords::textField(request, QStringLiteral("page")));

    std::optional<UserId> userId;
    if (const auto* add = std::get_if<AddPassword>(&command)) {
        userId = add->userId;
    } else if (const auto* show = std::get_if<Password>(&command)) {
        userId = show->userId;
    }
    // An account this computer does not know would leave no active account: only activate.
    if (userId && makeActive(*m_userStore, *userId)) {
        // After this handler has returned and the switch has been taken in.
        QPointer<NotificationCenter> center(&m_notifications);
        QTimer::singleShot(0, &m_notifications, [center, command] {
            if (!center) {
                return;
            }
            if (const auto* add = std::get_if<AddPassword>(&command)) {
                center->postOwned(AppNotifications::addPassword.toString(), std::make_unique<UserIdBox>(add->userId),
                    { { AppNotifications::addPasswordUrl.toString(), add->url } });
            } else if (const auto* show = std::get_if<Password>(&command)) {
                center->postOwned(
                    AppNotifications::selectPassword.toString(), std::make_unique<VaultObjectIdBox>(show->credId));
            }
        });
    }
    if (m_activate) {
        m_activate();
    }
    co_return std::nullopt;
}

} // namespace quillmar
