#include <memory>

#include <QCoreApplication>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Shell/QMKey.h"
#include "app/Shell/QMUserData.h"
#include "app/Shell/QuillmarDaemonClient.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Keychain/KeychainFactory.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/linux/SecretServiceSystemKeychain.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/demo/DemoProgramOutput.h"

using namespace quillmar;
using namespace quillmar::test;

// `--signed-in` leaves the vaulted account in the session's keyring as the application reads it on
// its next start: run in a throwaway keyring, read back through the application's own stores.
class TestDemoSignedInSeed : public QObject {
    Q_OBJECT

private:
    static std::shared_ptr<platform::Keychain> applicationKeychain()
    {
        const QString accessGroup = KeychainServices::DeveloperTeamId + KeychainServices::AccessGroupSuffix;
        return platform::makeKeychain(KeychainServices::Application.toString(), accessGroup);
    }

private Q_SLOTS:
    void storesTheVaultedAccountAsThisComputersUser()
    {
        const DemoProgramOutput program({ QStringLiteral("--signed-in") });
        QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
        const QString email = program.accounts().at(1).email;

        const std::shared_ptr<platform::Keychain> keychain = applicationKeychain();
        UserStore store(keychain, UserEnvironment {});
        QCOMPARE(store.users().size(), 1);
        const std::shared_ptr<User> user = store.activeUser();
        QVERIFY(user);
        QCOMPARE(user->email(), email);
        // This computer's own pair and the fob, which the cached key data names.
        QVERIFY(user->serialNumber().has_value());
        QVERIFY(user->encryptionKey().has_value());
        QCOMPARE(user->keys().size(), 1);

        const std::optional<CachedKeyData> cached = CachedKeyStore(keychain).cachedKeyData(user->id());
        QVERIFY(cached.has_value());
        QVERIFY(cached->serialNumber == user->keys().constFirst()->serialNumber());
        QVERIFY(LocalLockId(keychain).value().has_value());
    }

    // `--legacy-data` leaves the items the migration reads through the keychain daemon.
    void storesThePreviousVersionsItemsForTheVaultedAccount()
    {
        const DemoProgramOutput program({ QStringLiteral("--legacy-data") });
        QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
        const QString email = program.accounts().at(1).email;

        using namespace platform::QMKeychainServiceWire;
        platform::SecretServiceSystemKeychain keychain;
        QVERIFY(keychain.open() && keychain.unlock());
        const QString account = QuillmarDaemonClient::loginName();
        const std::optional<QByteArray> lockId = keychain.secret(LockIdService.toString(), account);
        QVERIFY(lockId && LockId::fromString(QString::fromUtf8(*lockId)));
        QVERIFY(keychain.secret(DevicePasswordService.toString(), account));

        const QStringList keys = *keychain.accounts(KeyRecordsService.toString());
        QCOMPARE(keys.size(), 1);
        const std::optional<QMKey> key
            = QMKey::decodeFromData(*keychain.secret(KeyRecordsService.toString(), keys.constFirst()));
        QVERIFY(key);
        QCOMPARE(key->email, email);
        QCOMPARE(key->derivedKey->size(), 16);

        const QStringList users = *keychain.accounts(UserDataService.toString());
        QCOMPARE(users.size(), 1);
        const std::optional<QMUserData> userData
            = QMUserData::decode(*keychain.secret(UserDataService.toString(), users.constFirst()));
        QVERIFY(userData);
        QCOMPARE(userData->userId.toLower(), users.constFirst().toLower());
        QCOMPARE(userData->userId.toLower(), key->userId->toLower());
        QCOMPARE(userData->keyId, *key->serialNumber);
    }
};

int main(int argc, char** argv)
{
    return runInThrowawayKeyring(argc, argv, [](int count, char** arguments) {
        QCoreApplication app(count, arguments);
        TestDemoSignedInSeed test;
        return QTest::qExec(&test, count, arguments);
    });
}

#include "TestDemoSignedInSeed.moc"
