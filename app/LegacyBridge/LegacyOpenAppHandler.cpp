#include "app/LegacyBridge/LegacyOpenAppHandler.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "app/BridgeProtocol/OpenAppHandler.h"
#include "app/LegacyBridge/LegacyRequestFields.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/VaultObjectIdBox.h"
#include "core/KeyDevices/Key.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultObjectMatching.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

LegacyOpenAppHandler::LegacyOpenAppHandler(
    std::shared_ptr<UserStore> userStore, NotificationCenter& notifications, std::function<void()> activate)
    : m_userStore(std::move(userStore))
    , m_notifications(notifications)
    , m_activate(std::move(activate))
{
}

LegacyOpenAppHandler::Command LegacyOpenAppHandler::parse(const QString& page)
{
    static const QRegularExpression keyNumber(QRegularExpression::anchoredPattern(QStringLiteral("quillmars\\/(\\d+)")),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression account(
        QStringLiteral("\\/([A-F0-9\\-]+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression byUrl(
        QRegularExpression::anchoredPattern(QStringLiteral("\\/([A-F0-9\\-]+)\\/url:(.*)")),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression byId(
        QRegularExpression::anchoredPattern(QStringLiteral("\\/([A-F0-9\\-]+)\\/id:(.*)")),
        QRegularExpression::CaseInsensitiveOption);
    static const QString passwordManager = QStringLiteral("password-manager");

    if (page == u"add-quillmar") {
        return AddQuillmar {};
    }
    if (page == passwordManager) {
        return PasswordManager {};
    }
    if (page == u"quillmars") {
        return Quillmar {};
    }
    if (const QRegularExpressionMatch key = keyNumber.match(page); key.hasMatch()) {
        bool fits = false;
        const qint64 number = key.captured(1).toLongLong(&fits);
        return Quillmar { fits ? std::optional<qint64>(number) : std::nullopt };
    }
    if (!page.startsWith(passwordManager)) {
        return Quillmar {};
    }
    const QString rest = page.mid(passwordManager.size());
    const QRegularExpressionMatch named = account.match(rest);
    if (!named.hasMatch()) {
        return Quillmar {};
    }
    const std::optional<LowercaseUUID> userId = OpenAppHandler::canonicalUuid(named.captured(1));
    if (!userId) {
        return PasswordManager {};
    }
    PasswordManager command { UserId(*userId), std::nullopt, std::nullopt };
    if (const QRegularExpressionMatch url = byUrl.match(rest); url.hasMatch()) {
        command.url = url.captured(2);
    } else if (const QRegularExpressionMatch id = byId.match(rest); id.hasMatch()) {
        if (const std::optional<LowercaseUUID> credId = OpenAppHandler::canonicalUuid(id.captured(2))) {
            command.credId = VaultObjectId(*credId);
        }
    }
    return command;
}

QCoro::Task<LegacyMessages> LegacyOpenAppHandler::handle(QByteArray data)
{
    const QJsonObject body = LegacyRequestFields::dataObject(data);
    const Command command = parse(BridgeCredentialRecords::textField(body, QStringLiteral("page")));
    if (m_activate) {
        m_activate();
    }
    if (std::holds_alternative<AddQuillmar>(command)) {
        m_notifications.post(AppNotifications::addQuillmar.toString());
    } else if (const auto* key = std::get_if<Quillmar>(&command); key && key->number) {
        showKey(*key->number);
    } else if (const auto* passwords = std::get_if<PasswordManager>(&command)) {
        showPasswords(*passwords);
    }
    co_return LegacyMessages {};
}

void LegacyOpenAppHandler::showKey(qint64 number)
{
    // A key's number is 16 bits wide: a larger one names no key (compared whole, never cut down).
    for (const std::shared_ptr<User>& user : m_userStore->users()) {
        for (const std::shared_ptr<Key>& key : user->keys()) {
            if (qint64(key->serialNumber().uid().rawValue()) != number) {
                continue;
            }
            OpenAppHandler::makeActive(*m_userStore, user->id());
            // After this handler has returned and the switch has been taken in.
            QPointer<NotificationCenter> center(&m_notifications);
            QTimer::singleShot(0, &m_notifications, [center, key] {
                if (center) {
                    center->post(AppNotifications::selectKey.toString(), key.get());
                }
            });
            return;
        }
    }
}

void LegacyOpenAppHandler::showPasswords(const PasswordManager& command)
{
    // An account nobody holds here: only the activation, as in the other protocol.
    if (command.userId && !OpenAppHandler::makeActive(*m_userStore, *command.userId)) {
        return;
    }
    QPointer<NotificationCenter> center(&m_notifications);
    const std::weak_ptr<UserStore> weakStore = m_userStore;
    QTimer::singleShot(0, &m_notifications, [center, weakStore, command] {
        const std::shared_ptr<UserStore> userStore = weakStore.lock();
        if (!center || !userStore) {
            return;
        }
        // Read again: the switch above has been taken in by now.
        const std::shared_ptr<User> active = userStore->activeUser();
        if (!active) {
            return;
        }
        std::optional<VaultObjectId> credId = command.credId;
        if (command.url) {
            credId.reset();
            const std::shared_ptr<VaultSessionManager> manager = BridgeCredentialRecords::sessionManager(*active);
            const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
            if (const std::shared_ptr<VaultObject> item
                = store ? VaultObjectMatching::vaultObjects(store->cachedObjects(), *command.url) : nullptr) {
                credId = item->credId();
            }
        }
        if (credId) {
            center->postOwned(AppNotifications::selectPassword.toString(), std::make_unique<VaultObjectIdBox>(*credId));
        } else {
            center->post(AppNotifications::selectPassword.toString());
        }
    });
}

} // namespace quillmar
