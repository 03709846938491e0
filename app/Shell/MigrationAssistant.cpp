#include "app/Shell/MigrationAssistant.h"

#include <QPointer>

#include "app/Shell/ShellKeys.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppSettings.h"
#include "core/KeyDevices/CachedKeyData.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/DevicePlatformType.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace migration_detail {

// One account being put together from its key records, in the order they came.
struct MigratedAccount {
    UserId id;
    QList<std::shared_ptr<Key>> keys;
    std::optional<QString> email;
    QString name;
};

} // namespace migration_detail

using migration_detail::MigratedAccount;

MigrationAssistant::MigrationAssistant(Services services)
    : m_services(std::move(services))
{
}

bool MigrationAssistant::migrated() const
{
    return m_services.standardDefaults->value(ShellSettings::migrated);
}

void MigrationAssistant::setMigrated(bool migrated)
{
    m_services.standardDefaults->setValue(ShellSettings::migrated, migrated);
}

QCoro::Task<bool> MigrationAssistant::migrate()
{
    QMLogger::migration().info(u"Start migration");
    std::unique_ptr<QuillmarDaemonClient> client = m_services.makeClient ? m_services.makeClient() : nullptr;
    if (!client) {
        setMigrated(true);
        co_return false;
    }
    auto checking = client->checkDaemon();
    if (!co_await checking) {
        setMigrated(true);
        co_return false;
    }
    auto retrieving = client->retrieveAllData();
    const std::optional<QuillmarDaemonClient::Result> result = co_await retrieving;
    if (!result) {
        setMigrated(true);
        co_return false;
    }
    const bool tookOver = migrate(*result);
    setMigrated(true);
    co_return tookOver;
}

std::shared_ptr<Key> MigrationAssistant::makeKey(const QMKey& record) const
{
    const std::optional<UserId> userId = record.userId ? UserId::fromString(*record.userId) : std::nullopt;
    const std::optional<SerialNumber> serialNumber
        = record.serialNumber ? SerialNumber::fromString(*record.serialNumber) : std::nullopt;
    if (!userId || !serialNumber || !record.derivedKey || record.derivedKey->size() != 16) {
        return nullptr;
    }
    const EncryptionKey encryptionKey { AESKey(*record.derivedKey) };
    const QString name = record.name.value_or(*record.serialNumber);
    const std::optional<PeripheralId> peripheralId
        = record.peripheralUUID ? std::optional<PeripheralId>(PeripheralId(*record.peripheralUUID)) : std::nullopt;
    if (record.isQuillmarGoiOS) {
        // A phone key is found again only by its peripheral id.
        if (!peripheralId) {
            return nullptr;
        }
        return std::make_shared<QuillmarGo>(
            name, *userId, DevicePlatformType::iPhone, *serialNumber, encryptionKey, *peripheralId);
    }
    return std::make_shared<Fob>(name, *userId, *serialNumber, encryptionKey, record.dateOffset,
        FirmwareVersion(record.firmwareVersion), peripheralId);
}

bool MigrationAssistant::migrate(const QuillmarDaemonClient::Result& result)
{
    const QMLogger& logger = QMLogger::migration();
    if (!m_services.localLockId->set(result.lockId)) {
        logger.error(u"Failed to store the lock id");
    }
    if (result.computerPassword) {
        // Device unlock needs no stored password here: the value is neither logged nor kept.
        logger.info(u"Found device password");
    }
    logger.info(u"Found %ld keys", { qint64(result.keyInfo.size()) });

    QList<MigratedAccount> accounts;
    for (const QMKey& record : result.keyInfo) {
        if (record.automaticallyUnlockDevice) {
            m_services.appSettings->setDeviceUnlock(true);
        }
        if (record.lockOnWalkAway) {
            m_services.appSettings->setLockOnWalkAway(true);
        }
        const std::shared_ptr<Key> key = makeKey(record);
        if (!key) {
            // The record's text holds its serial number.
            logger.error(u"Dropped a key record: %@", { record.description() });
            continue;
        }
        auto account = std::find_if(accounts.begin(), accounts.end(),
            [&key](const MigratedAccount& candidate) { return candidate.id == key->userId(); });
        if (account == accounts.end()) {
            accounts.append({ key->userId(), {}, std::nullopt, QString() });
            account = accounts.end() - 1;
        }
        account->keys.append(key);
        if (!account->email && record.email) {
            account->email = *record.email;
            account->name = record.quillmarAccountName.value_or(*record.email);
        }
    }
    int taken = 0;
    for (const MigratedAccount& account : std::as_const(accounts)) {
        if (!account.email) {
            logger.error(u"Dropped the keys of an account without e-mail: %{public}@", { account.id.uuidString() });
            continue;
        }
        const std::shared_ptr<User> user = User::make(*account.email, account.name, account.id, account.keys);
        m_services.userStore->addUser(user);
        user->startSession();
        ++taken;
    }

    logger.info(u"Found %ld cached key data", { qint64(result.userInfo.size()) });
    for (const QMUserData& record : result.userInfo) {
        const std::optional<SerialNumber> serialNumber = SerialNumber::fromString(record.keyId);
        const std::optional<UserId> userId = UserId::fromString(record.userId);
        if (!serialNumber || !userId) {
            continue;
        }
        m_services.cachedKeyStore->saveCachedKeyData({ KeyEncryptionKey(record.kekData), *serialNumber, *userId });
    }
    return taken > 0;
}

} // namespace quillmar
