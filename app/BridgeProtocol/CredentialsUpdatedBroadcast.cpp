#include "app/BridgeProtocol/CredentialsUpdatedBroadcast.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Vault/RawVaultUser.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

QJsonObject CredentialsUpdatedBroadcast::updatedRecord(const VaultObject& item)
{
    DecryptedVaultRawObject record = item.decryptedVaultRawObjectWithoutPassword();
    record.setCredId(item.credId());
    record.setUserId(item.userId());
    QList<RawVaultUser> users;
    for (const VaultUser& user : item.users()) {
        users.append(RawVaultUser(user));
    }
    record.setUsers(users);
    QList<VaultUsage> usages;
    for (const VaultUsage& usage : record.usages()) {
        if (const VaultUsage::CredOTPAuth* otp = usage.otpAuth()) {
            VaultUsage::CredOTPAuth withoutSecret = *otp;
            withoutSecret.setURI(QString());
            usages.append(VaultUsage(withoutSecret));
        } else if (const VaultUsage::CredPasskey* passkey = usage.passkey()) {
            VaultUsage::CredPasskey withoutKey = *passkey;
            withoutKey.setPrivateKey(QByteArray());
            usages.append(VaultUsage(withoutKey));
        } else if (usage.type() != VaultUsage::UsageType::unknown) {
            usages.append(usage);
        }
    }
    record.setUsages(usages);
    QList<VaultMeta> meta;
    for (const VaultMeta& entry : record.meta()) {
        if (entry.type() != VaultMeta::MetaType::passwordHistory) {
            meta.append(entry);
        }
    }
    record.setMeta(meta);
    return record.rawDictionary();
}

CredentialsUpdatedBroadcast::LoadedItems CredentialsUpdatedBroadcast::itemsOfLoadedVaults()
{
    return [](std::shared_ptr<User> user,
               QList<VaultObjectId> ids) -> QCoro::Task<std::optional<QList<std::shared_ptr<VaultObject>>>> {
        // Only a manager already made: asking must not open a vault for a broadcast.
        const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user->existingSessionManager());
        const std::shared_ptr<VaultObjectStore> store = manager ? manager->vaultObjectStore() : nullptr;
        if (!store) {
            co_return std::nullopt;
        }
        co_return store->getVaultObjects(ids);
    };
}

QCoro::Task<CredentialsUpdatedBroadcast> CredentialsUpdatedBroadcast::make(
    std::shared_ptr<UserStore> store, QStringList credIds, LoadedItems loadedItems)
{
    QList<VaultObjectId> ids;
    for (const QString& text : std::as_const(credIds)) {
        if (const std::optional<VaultObjectId> id = VaultObjectId::fromString(text)) {
            if (!ids.contains(*id)) {
                ids.append(*id);
            }
        }
    }
    QJsonArray updated;
    QSet<QString> held;
    bool sawEveryVault = true;
    // A copy: accounts may come and go while a vault hands over its items.
    const QList<std::shared_ptr<User>> users = store ? store->users() : QList<std::shared_ptr<User>> {};
    for (const std::shared_ptr<User>& user : users) {
        if (!user->authenticated() || !loadedItems) {
            sawEveryVault = false;
            continue;
        }
        auto loading = loadedItems(user, ids);
        const std::optional<QList<std::shared_ptr<VaultObject>>> items = co_await loading;
        if (!items) {
            sawEveryVault = false;
            continue;
        }
        for (const std::shared_ptr<VaultObject>& item : *items) {
            updated.append(updatedRecord(*item));
            held.insert(item->credId().rawValue().uuidString());
        }
    }
    QJsonArray deleted;
    if (sawEveryVault) {
        for (const VaultObjectId& id : std::as_const(ids)) {
            const QString text = id.rawValue().uuidString();
            if (!held.contains(text)) {
                deleted.append(text);
            }
        }
    }
    co_return CredentialsUpdatedBroadcast(updated, deleted);
}

QByteArray CredentialsUpdatedBroadcast::body() const
{
    return QJsonDocument(
        QJsonObject { { QStringLiteral("updated"), m_updated }, { QStringLiteral("deleted"), m_deleted } })
        .toJson(QJsonDocument::Compact);
}

} // namespace quillmar
