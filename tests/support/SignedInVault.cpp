#include "tests/support/SignedInVault.h"

#include <QJsonObject>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/SessionDependencies.h"

namespace quillmar::test {

SignedInVault::SignedInVault()
    : m_service(std::make_unique<FakeWebService>())
    , m_vault(std::make_unique<FakeVault>(*m_service))
    , m_client(m_service->makeClient())
    , m_keychain(std::make_shared<platform::MemoryKeychain>())
    , m_localLockId(std::make_shared<LocalLockId>(m_keychain))
    , m_cache(std::make_shared<VaultObjectCache>(m_keychain))
    , m_store(std::make_shared<UserStore>(m_keychain, UserEnvironment {}))
    , m_center(std::make_unique<NotificationCenter>())
    , m_signedKeys(std::make_shared<SignedKeyCheck>([] { return std::optional(FakeVault::servicePublicKey()); }))
{
    // Event reports are accepted and only recorded.
    m_service->on("POST", QStringLiteral("/api/log-event"), FakeWebService::Response::envelope(FakeVault::Success));
}

SignedInVault::~SignedInVault()
{
    for (const auto& manager : std::as_const(m_managers)) {
        manager->endVault();
    }
}

std::shared_ptr<User> SignedInVault::signIn(const UserId& id, const QString& email, const QString& name, int rsaFixture)
{
    // One fob per account, its serial and key told apart by the account's position.
    const int index = int(m_managers.size());
    const QString serialText = QStringLiteral("0A:1B:2C:3D:4E:") + QString::number(0x50 + index, 16).toUpper();
    const QByteArray key = QByteArray(16, char(0x10 + index));
    m_vault->addAccount(id, email, name, rsaFixture);
    m_vault->addCredential(id, serialText, key, u"Fob"_qs);
    m_vault->registerLock(id, *m_localLockId->value());

    auto fob = std::make_shared<Fob>(
        u"Fob"_qs, id, *SerialNumber::fromString(serialText), EncryptionKey(AESKey(key)), 0.0, FirmwareVersion(731));
    auto user = User::make(email, name, id, { fob });
    VaultSessionManager::Dependencies dependencies
        = sessionDependencies(m_client, m_cache, m_keychain, m_localLockId, m_store);
    dependencies.notifications = m_center.get();
    dependencies.signedKeys = m_signedKeys;
    auto manager = std::make_shared<VaultSessionManager>(user, dependencies);
    user->setSessionManager(manager);
    m_managers.append(manager);
    return user;
}

std::shared_ptr<VaultSessionManager> SignedInVault::managerOf(const User& user) const
{
    return std::dynamic_pointer_cast<VaultSessionManager>(user.existingSessionManager());
}

void SignedInVault::answerLogins(const UserId& id, const QString& email, const QString& name, const QString& password)
{
    m_service->on(
        "POST", QStringLiteral("/api/login"), [id, email, name, password](const FakeWebService::Request& request) {
            if (request.json().value(QStringLiteral("password")).toString() != password) {
                return FakeWebService::Response::envelope(-22);
            }
            return FakeWebService::Response::json(QJsonObject { { QStringLiteral("status"), 0 },
                { QStringLiteral("email"), email }, { QStringLiteral("name"), name },
                { QStringLiteral("userId"), id.uuidString() }, { QStringLiteral("loginId"), id.uuidString() } });
        });
}

QStringList SignedInVault::loggedEvents() const
{
    QStringList events;
    for (const auto& request : m_service->requestsTo(QStringLiteral("/api/log-event"))) {
        events.append(request.json().value(u"event").toString() + u' '
            + request.json().value(u"additionalData").toObject().value(u"website_url").toString());
    }
    return events;
}

std::shared_ptr<VaultObject> SignedInVault::reloaded(const User& user, const VaultObjectId& credId) const
{
    for (const auto& object : await(managerOf(user)->reloadAllVaultObject())) {
        if (object->credId() == credId) {
            return object;
        }
    }
    return nullptr;
}

} // namespace quillmar::test
