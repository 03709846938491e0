#include <memory>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "app/Shell/QMKey.h"
#include "app/Shell/QMUserData.h"
#include "app/Shell/QuillmarDaemonClient.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/EllipticCurve.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/ServerConfiguration.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/WebRequestPerformer.h"
#include "core/VaultSessions/VaultKeyUnwrap.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/KeychainFactory.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/linux/SecretServiceSystemKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/ScriptedRequestPerformer.h"
#include "tests/support/ThrownCode.h"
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

    // The phone's lock application, installed in the radio window, registers with the service: only then
    // does the lock-app page find a lock to pair with (this computer, though one of the account's locks,
    // is none), and from the pairing key the service gives the phone it derives the key this computer
    // holds, which opens what the service hands this computer at the phone's lock.
    void installedLockAppIsTheLockThatPairsWithThisComputersKey()
    {
        const DemoProgramOutput program({ QStringLiteral("--signed-in") });
        QVERIFY2(program.error().isEmpty(), qPrintable(program.error()));
        const std::shared_ptr<platform::Keychain> keychain = applicationKeychain();
        const std::shared_ptr<User> user = UserStore(keychain, UserEnvironment {}).activeUser();
        QVERIFY(user && user->serialNumber() && user->encryptionKey());
        const EncryptionKey& computerKey = *user->encryptionKey();
        QVERIFY(computerKey.salt() && computerKey.keyPair());

        const auto network = std::make_shared<NetworkingClient>(
            std::make_shared<WebRequestPerformer>(
                ServerConfiguration { program.baseUrl(), std::chrono::seconds(5), std::nullopt }),
            std::make_shared<FixedNetworkMonitor>(true));
        const DemoProgramOutput::Account account = program.accounts().at(1);
        const LoginResponse login
            = test::await(AuthenticationClient(network).performLogin(account.email, account.password));
        SetupWebClient setup(network);
        const auto pairStatusError
            = [&] { return thrownCode<SetupError>([&] { test::await(setup.getPairStatus(login.loginId)); }); };
        QCOMPARE(pairStatusError(), SetupErrorCode::unknownLock);

        QNetworkAccessManager http;
        const auto install = [&] {
            QNetworkRequest request(QUrl(program.baseUrl() + QStringLiteral("/demo/lock-app/install")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            std::unique_ptr<QNetworkReply> reply(http.post(request, QByteArrayLiteral("{}")));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            return finished.wait(5000) ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
        };
        const QJsonObject installed = install();
        const std::optional<LockId> lockId = LockId::fromString(installed.value(u"lockId").toString());
        const std::optional<LoginId> phoneLogin = LoginId::fromString(installed.value(u"loginId").toString());
        QVERIFY2(lockId && phoneLogin, QJsonDocument(installed).toJson().constData());
        QVERIFY(lockId != LocalLockId(keychain).value());
        QCOMPARE(test::await(setup.getPairStatus(login.loginId)).lockIds.value(QStringLiteral("id")), *lockId);
        // Installed again, it keeps its lock.
        QCOMPARE(install().value(u"lockId").toString(), installed.value(u"lockId").toString());

        const InitiatePairResponse pairingKey
            = test::await(setup.initiatePair(*phoneLogin, *user->serialNumber(), false));
        const std::optional<EllipticCurve> servicePair = EllipticCurve::fromPrivateKey(pairingKey.privKey);
        QVERIFY(servicePair);
        const std::optional<EncryptionKey> derived
            = servicePair->deriveKey(computerKey.keyPair()->publicKey(), *computerKey.salt());
        QVERIFY(derived && derived->rawValue() == computerKey.rawValue());

        const GetVaultKeyResponse atPhone
            = test::await(VaultWebClient(network).getVaultKey(user->id(), *lockId, *user->serialNumber()));
        VaultKeyUnwrap::decryptVaultKey(atPhone, computerKey);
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
