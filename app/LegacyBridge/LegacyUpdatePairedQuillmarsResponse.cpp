#include "app/LegacyBridge/LegacyUpdatePairedQuillmarsResponse.h"

#include <QJsonArray>
#include <QJsonObject>

#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Key.h"

namespace quillmar {

namespace {

constexpr int FullBattery = 100;

QJsonObject pairedKeyEntry(const LegacyUpdatePairedQuillmarsResponse::Entry& entry)
{
    return QJsonObject {
        { QStringLiteral("uid"), entry.uid },
        { QStringLiteral("name"), entry.name },
        { QStringLiteral("inRange"), entry.inRange },
        { QStringLiteral("frozen"), entry.frozen },
        { QStringLiteral("batteryPercent"), entry.battery },
        { QStringLiteral("account"),
            QJsonObject {
                { QStringLiteral("email"), entry.ownerEmail },
                { QStringLiteral("userId"), entry.ownerId },
                { QStringLiteral("name"), entry.ownerName },
            } },
    };
}

LegacyUpdatePairedQuillmarsResponse::Entry pairedEntry(
    quint16 uid, const QString& name, bool inRange, bool frozen, int battery, const User& owner)
{
    return { uid, name, inRange, frozen, battery, owner.email(), owner.id().uuidString(), owner.name() };
}

QList<LegacyUpdatePairedQuillmarsResponse::Entry> pairedKeyEntries(
    const QList<std::shared_ptr<Key>>& keys, const UserStore& userStore)
{
    QList<LegacyUpdatePairedQuillmarsResponse::Entry> entries;
    for (const std::shared_ptr<Key>& key : keys) {
        const std::shared_ptr<User> owner = userStore.getUser(key->userId());
        if (!owner) {
            continue;
        }
        int battery = FullBattery;
        if (const auto* fob = dynamic_cast<const Fob*>(key.get()); fob && fob->batteryStatus()) {
            battery = fob->batteryStatus()->rawValue();
        }
        entries.append(pairedEntry(
            key->serialNumber().uid().rawValue(), key->name(), key->authenticated(), key->isFrozen(), battery, *owner));
    }
    return entries;
}

QJsonArray pairedKeysJson(const QList<LegacyUpdatePairedQuillmarsResponse::Entry>& entries)
{
    QJsonArray array;
    for (const LegacyUpdatePairedQuillmarsResponse::Entry& entry : entries) {
        array.append(pairedKeyEntry(entry));
    }
    return array;
}

} // namespace

QJsonArray LegacyUpdatePairedQuillmarsResponse::keyData(
    const QList<std::shared_ptr<Key>>& keys, const UserStore& userStore)
{
    return pairedKeysJson(pairedKeyEntries(keys, userStore));
}

QList<LegacyUpdatePairedQuillmarsResponse::Entry> LegacyUpdatePairedQuillmarsResponse::entries(
    const UserStore& userStore)
{
    QList<Entry> entries = pairedKeyEntries(userStore.allKeys(), userStore);
    if (entries.isEmpty()) {
        for (const std::shared_ptr<User>& user : userStore.users()) {
            if (user->serialNumber()) {
                entries.append(
                    pairedEntry(user->serialNumber()->uid().rawValue(), user->name(), true, false, FullBattery, *user));
            }
        }
    }
    return entries;
}

std::shared_ptr<LegacyWebSocketResponse> LegacyUpdatePairedQuillmarsResponse::make(const QList<Entry>& entries)
{
    return LegacyWebSocketResponse::message(LegacyBroadcastCommand::updatePairedQuillmarsData, pairedKeysJson(entries));
}

std::shared_ptr<LegacyWebSocketResponse> LegacyUpdatePairedQuillmarsResponse::make(const UserStore& userStore)
{
    return make(entries(userStore));
}

} // namespace quillmar
