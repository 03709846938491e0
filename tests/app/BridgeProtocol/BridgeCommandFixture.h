#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "app/BridgeProtocol/WebSocketError.h"
#include "app/BridgeProtocol/WebSocketRequestHandler.h"
#include "core/Foundation/DecodingError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesKeys.h"
#include "core/Vault/DecryptedVaultRawObject.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/ScriptedVaultSessionManager.h"

namespace quillmar::test {

// A command handler's run that the test answers while it waits: the reply or the status it failed with.
struct PendingCommand {
    bool done = false;
    std::optional<QByteArray> reply;
    std::optional<int> status;
    std::exception_ptr other;
};

inline QCoro::Task<> runCommand(QCoro::Task<std::optional<QByteArray>> task, std::shared_ptr<PendingCommand> pending)
{
    try {
        pending->reply = co_await task;
    } catch (const WebSocketError& error) {
        pending->status = error.rawValue();
    } catch (...) {
        pending->other = std::current_exception();
    }
    pending->done = true;
}

// One request through `handler` while the event loop turns: the reply, "status N" for a bridge error,
// "decoding error", "error" for any other failure, "no reply", or "still waiting" after `timeoutMs`.
// The default leaves room for an RSA key made in a debug build on a loaded machine, which takes
// more than ten seconds there.
inline QByteArray commandOutcome(WebSocketRequestHandler& handler, const QByteArray& payload, int timeoutMs = 30000)
{
    auto pending = std::make_shared<PendingCommand>();
    runCommand(handler.handle(payload), pending);
    if (!QTest::qWaitFor([&pending] { return pending->done; }, timeoutMs)) {
        return "still waiting";
    }
    if (pending->other) {
        try {
            std::rethrow_exception(pending->other);
        } catch (const DecodingError&) {
            return "decoding error";
        } catch (...) {
            return "error";
        }
    }
    if (pending->status) {
        return "status " + QByteArray::number(*pending->status);
    }
    return pending->reply.value_or("no reply");
}

inline UserId commandUserId(int n)
{
    return UserId(
        LowercaseUUID(QUuid(QStringLiteral("00000000-0000-4000-8000-0000000001%1").arg(n, 2, 10, QChar(u'0')))));
}

inline VaultObjectId commandItemId(int n)
{
    return VaultObjectId(
        LowercaseUUID(QUuid(QStringLiteral("00000000-0000-4000-8000-0000000002%1").arg(n, 2, 10, QChar(u'0')))));
}

// A session manager whose saves succeed at once and are recorded, unless one is to be refused.
class SavingSessionManager : public ScriptedVaultSessionManager {
public:
    using ScriptedVaultSessionManager::ScriptedVaultSessionManager;

    QCoro::Task<QList<VaultObjectId>> updateVaultObjects(Objects changed) override
    {
        if (std::exception_ptr failure = std::exchange(refuseNextSave, nullptr)) {
            std::rethrow_exception(failure);
        }
        QList<VaultObjectId> ids;
        for (const std::shared_ptr<VaultObject>& object : changed) {
            saved.append(object);
            ids.append(object->credId());
        }
        co_return ids;
    }

    // New items are recorded too; fetching them back gives nothing.
    QCoro::Task<QList<VaultObjectId>> createVaultObjects(Objects made, bool) override
    {
        QList<VaultObjectId> ids;
        for (const std::shared_ptr<VaultObject>& object : made) {
            created.append(object);
            ids.append(object->credId());
        }
        co_return ids;
    }
    QCoro::Task<Objects> getVaultObject(QList<VaultObjectId>) override { co_return Objects {}; }

    Objects saved;
    Objects created;
    std::exception_ptr refuseNextSave;
};

// Two signed-in accounts with loaded vaults, their item summaries in one cache.
struct BridgeAccounts {
    std::shared_ptr<UserStore> store
        = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
    std::shared_ptr<VaultObjectCache> cache
        = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>());
    QList<std::shared_ptr<SavingSessionManager>> managers;

    std::shared_ptr<User> addUser(int n)
    {
        auto user = User::make(
            QStringLiteral("user%1@example.com").arg(n), QStringLiteral("User %1").arg(n), commandUserId(n), {});
        store->addUser(user);
        auto manager = std::make_shared<SavingSessionManager>(user);
        user->setSessionManager(manager);
        managers.append(manager);
        return user;
    }

    // Loads the account's vault with items made from their stored payloads.
    void load(const std::shared_ptr<User>& user, const QList<std::pair<int, QJsonObject>>& items)
    {
        QList<std::shared_ptr<VaultObject>> objects;
        for (const auto& [n, payload] : items) {
            QJsonObject whole = payload;
            whole.insert(QStringLiteral("type"), QStringLiteral("credBase"));
            whole.insert(QStringLiteral("credId"), commandItemId(n).uuidString());
            objects.append(std::make_shared<VaultObject>(user->id(), commandItemId(n), QList<VaultUser> {},
                DecryptedVaultRawObject(whole), makeAESKey<AESKey>()));
        }
        auto manager = std::dynamic_pointer_cast<ScriptedVaultSessionManager>(user->sessionManager());
        manager->store = std::make_shared<VaultObjectStore>(objects, user->id(), cache);
    }
};

inline QJsonObject webItem(const QString& username, const QString& url, const QString& password = QStringLiteral("pw"))
{
    return QJsonObject { { QStringLiteral("username"), username }, { QStringLiteral("password"), password },
        { QStringLiteral("usages"),
            QJsonArray { QJsonObject { { QStringLiteral("type"), QStringLiteral("credWeb") },
                { QStringLiteral("url"), url }, { QStringLiteral("navigateUrl"), QString() } } } },
        { QStringLiteral("meta"), QJsonArray {} }, { QStringLiteral("users"), QJsonArray {} } };
}

inline QJsonObject passkeyUsage(const QString& rpId)
{
    return QJsonObject { { QStringLiteral("type"), QStringLiteral("credPasskey") },
        { QStringLiteral("id"), QStringLiteral("11111111-2222-4333-8444-555555555555") },
        { QStringLiteral("rpId"), rpId }, { QStringLiteral("userHandle"), QStringLiteral("dXNlcg==") },
        { QStringLiteral("algorithm"), -7 }, { QStringLiteral("privateKey"), QStringLiteral("c2VjcmV0LWtleQ==") } };
}

inline QJsonObject withUsage(QJsonObject item, const QJsonObject& usage)
{
    QJsonArray usages = item.value(QStringLiteral("usages")).toArray();
    usages.append(usage);
    item.insert(QStringLiteral("usages"), usages);
    return item;
}

inline QJsonObject withMeta(QJsonObject item, const QJsonObject& meta)
{
    QJsonArray entries = item.value(QStringLiteral("meta")).toArray();
    entries.append(meta);
    item.insert(QStringLiteral("meta"), entries);
    return item;
}

inline QByteArray commandPayload(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace quillmar::test
