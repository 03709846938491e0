#include "app/LegacyBridge/LegacyUpdatePairedQuillmarsResponse.h"

#include <QJsonObject>

#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Key.h"

namespace quillmar {

namespace {

constexpr int FullBattery = 100;

QJsonObject pairedKeyEntry(quint16 uid, const QString& name, bool inRange, bool frozen, int battery, const User& owner)
{
    return QJsonObject {
        { QStringLiteral("uid"), uid },
        { QStringLiteral("name"), name },
        { QStringLiteral("inRange"), inRange },
        { QStringLiteral("frozen"), frozen },
        { QStringLiteral("batteryPercent"), battery },
        { QStringLiteral("account"),
            QJsonObject {
                { QStringLiteral("email"), owner.email() },
                { QStringLiteral("userId"), owner.id().uuidString() },
                { QStringLiteral("name"), owner.name() },
            } },
    };
}

} // namespace

QJsonArray LegacyUpdatePairedQuillmarsResponse::keyData(
    const QList<std::shared_ptr<Key>>& keys, const UserStore& userStore)
{
    QJsonArray entries;
    for (const std::shared_ptr<Key>& key : keys) {
        const std::shared_ptr<User> owner = userStore.getUser(key->userId());
        if (!owner) {
            continue;
        }
        int battery = FullBattery;
        if (const auto* fob = dynamic_cast<const Fob*>(key.get()); fob && fob->batteryStatus()) {
            battery = fob->batteryStatus()->rawValue();
        }
        entries.append(pairedKeyEntry(
            key->serialNumber().uid().rawValue(), key->name(), key->authenticated(), key->isFrozen(), battery, *owner));
    }
    return entries;
}

std::shared_ptr<LegacyWebSocketResponse> LegacyUpdatePairedQuillmarsResponse::make(const UserStore& userStore)
{
    QJsonArray entries = keyData(userStore.allKeys(), userStore);
    if (entries.isEmpty()) {
        for (const std::shared_ptr<User>& user : userStore.users()) {
            if (user->serialNumber()) {
                entries.append(pairedKeyEntry(
                    user->serialNumber()->uid().rawValue(), user->name(), true, false, FullBattery, *user));
            }
        }
    }
    return LegacyWebSocketResponse::message(LegacyBroadcastCommand::updatePairedQuillmarsData, entries);
}

} // namespace quillmar
