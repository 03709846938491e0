#include <QTest>

#include "core/VaultSessions/VaultKeyService.h"
#include "app/Pairing/PairingKeyService.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/LogStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/SetupError.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RsaTestKeyPair.h"
#include "tests/support/RsaTestKeys.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using Code = PairingKeyService::PairingError::Code;

namespace {

// The key this computer once paired, whose KEK may be cached here.
const SerialNumber OldSerial = *SerialNumber::fromString(QStringLiteral("B1:00:00:00:00:01"));
const QByteArray OldKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
// The key being paired now.
const SerialNumber NewSerial = *SerialNumber::fromString(QStringLiteral("C2:00:00:00:00:02"));
const QByteArray NewKey = QByteArray::fromHex("f0e0d0c0b0a090807060504030201000");

} // namespace

// Where the vault key for a key being paired comes from, against the fake web service.
class TestPairingKeyService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<VaultWebClient> m_vaultWeb;
    test::ManualClock m_clock;
    std::shared_ptr<VaultKeyService> m_vaultKeys;
    LoginResponse m_login;

    QStringList endpoints() const
    {
        QStringList names;
        for (const FakeWebService::Request& request : m_web->requests()) {
            names.append(request.path.mid(5));
        }
        return names;
    }

    std::shared_ptr<Key> newKey() const
    {
        return std::make_shared<Fob>(QStringLiteral("Desk fob"), m_login.userId, NewSerial,
            EncryptionKey(AESKey(NewKey)), 0, FirmwareVersion(101));
    }

    // A coroutine of the service reads its members across its waits: the caller keeps it until the
    // task is done.
    PairingKeyService service() const { return PairingKeyService(m_login, m_vaultWeb, m_cachedKeys, m_vaultKeys); }

    // The account as the row describes it: "none" (no vault), or a vault with its old key, the KEK
    // cached ("opens"), a wrong KEK cached ("stale") or nothing cached ("nothing").
    void seed(const QString& account)
    {
        if (account == u"none") {
            m_login = m_keys->seedAccountWithoutVault();
            return;
        }
        m_login = m_keys->seedVaultedAccount().login;
        m_keys->addKey(m_login.userId, OldSerial.text(), OldKey, *m_localLockId->value());
        if (account == u"opens") {
            m_cachedKeys->saveCachedKeyData({ m_keys->seededKek(m_login.userId), OldSerial, m_login.userId });
        } else if (account == u"stale") {
            m_cachedKeys->saveCachedKeyData({ KeyEncryptionKey(QByteArray(32, 's')), OldSerial, m_login.userId });
        }
    }

    // The vault key as the recovery code would have opened it.
    DecryptedVaultKey openedVaultKey()
    {
        auto request = m_vaultWeb->getVaultKey(m_login.userId, *m_localLockId->value(), OldSerial);
        const GetVaultKeyResponse response = await(std::move(request));
        return VaultKeyService::decryptVaultKey(response, AESKey(OldKey));
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_web = std::make_unique<FakeWebService>();
        m_keys = std::make_unique<FakeKeyService>(*m_web);
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_cachedKeys = std::make_shared<CachedKeyStore>(m_keychain);
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_vaultWeb = std::make_shared<VaultWebClient>(m_web->makeClient());
        m_vaultKeys
            = std::make_shared<VaultKeyService>(m_vaultWeb, std::make_shared<SetupWebClient>(m_web->makeClient()),
                m_cachedKeys, m_localLockId, m_clock, &test::fixtureKeyPair);
    }

    void cleanup()
    {
        m_vaultKeys.reset();
        m_vaultWeb.reset();
        m_keys.reset();
        m_web.reset();
    }

    // Each source of the key's vault key, the requests it makes and what is cached afterwards.
    void theVaultKeyReachesTheKey_data()
    {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("supplied");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("cachedSerial");
        const QStringList pairing { "register-lock-install", "pair" };
        const QStringList byCache = QStringList { "get-vault-public-key", "get-vault-key" } + pairing;
        QTest::newRow("first time, no vault: a new vault key")
            << true << "none" << false << QStringList { "get-vault-public-key" } + pairing << NewSerial.text();
        QTest::newRow("first time, recovered vault key, stale cache unread")
            << true << "stale" << true << QStringList { "get-vault-public-key" } + pairing << NewSerial.text();
        QTest::newRow("first time, cached key data")
            << true << "opens" << false << QStringList { "get-vault-public-key" } + byCache << OldSerial.text();
        QTest::newRow("additional, no vault: a new vault key")
            << false << "none" << false << QStringList { "get-vault-public-key" } + pairing << NewSerial.text();
        QTest::newRow("additional, cached key data")
            << false << "opens" << false << QStringList { "get-vault-public-key" } + byCache << OldSerial.text();
        QTest::newRow("additional, stale cache: by the login id")
            << false << "stale" << false
            << QStringList { "get-vault-public-key", "get-vault-public-key", "get-vault-key", "get-vault-key" }
                + pairing
            << NewSerial.text();
    }

    void theVaultKeyReachesTheKey()
    {
        QFETCH(bool, firstTime);
        QFETCH(QString, account);
        QFETCH(bool, supplied);
        QFETCH(QStringList, requests);
        QFETCH(QString, cachedSerial);
        seed(account);
        // The service seals the vault key for the new key when the key answers by login id.
        if (account != u"none") {
            m_keys->addKey(
                m_login.userId, NewSerial.text(), NewKey, *m_localLockId->value(), QStringLiteral("Desk fob"));
        }
        std::optional<DecryptedVaultKey> vaultKey;
        if (supplied) {
            vaultKey = openedVaultKey();
        }
        m_web->clearRequests();
        PairingKeyService pairer = service();
        auto pairing = firstTime ? pairer.firstTimePair(newKey(), vaultKey) : pairer.additionalPair(newKey());
        await(std::move(pairing));
        QCOMPARE(endpoints(), requests);
        QCOMPARE(m_cachedKeys->cachedKeyData(m_login.userId)->serialNumber.text(), cachedSerial);
        // Every road keeps the key's own name and firmware.
        QCOMPARE(m_keys->keyName(m_login.userId, NewSerial.text()), QStringLiteral("Desk fob"));
        QCOMPARE(m_keys->keyFirmwareVersion(m_login.userId, NewSerial.text()), std::optional(101));
    }

    // The roads that end at the recovery code carry the account's public key; the others pass the
    // failure on.
    void failuresNameTheStep_data()
    {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("textStart");
        QTest::newRow("1a nothing cached") << true << "nothing" << QString() << int(Code::firstTimeAbort_1a)
                                           << QStringLiteral("1a: First time pair, no cached key data");
        QTest::newRow("1b stale cache") << true << "stale" << QString()
                                        << int(Code::failedToDecryptWithCachedKeyData_1b)
                                        << QStringLiteral("1b: Failed to decrypt with cached key data: ");
        QTest::newRow("2a key cannot open")
            << false << "stale" << QStringLiteral("sealed elsewhere") << int(Code::keyEncryptionKeyCantDecrypt_2a)
            << QStringLiteral("2a: Key's encryption key can't decrypt vault key: ");
        QTest::newRow("2b new vault fails")
            << false << "none" << QStringLiteral("pair") << int(Code::noPublickeyWithAdditionalPair_2b)
            << QStringLiteral("2b: No public key with additional pair mode: ");
    }

    void failuresNameTheStep()
    {
        QFETCH(bool, firstTime);
        QFETCH(QString, account);
        QFETCH(QString, failing);
        QFETCH(int, code);
        QFETCH(QString, textStart);
        seed(account);
        if (failing == u"sealed elsewhere") {
            m_keys->addKey(m_login.userId, NewSerial.text(), OldKey, *m_localLockId->value());
        } else if (!failing.isEmpty()) {
            m_keys->failNext(failing, FakeKeyService::InvalidRequest);
        }
        try {
            PairingKeyService pairer = service();
            auto pairing = firstTime ? pairer.firstTimePair(newKey(), std::nullopt) : pairer.additionalPair(newKey());
            await(std::move(pairing));
            QFAIL("paired");
        } catch (const PairingKeyService::PairingError& error) {
            QCOMPARE(int(error.code()), code);
            QVERIFY2(error.userMessage().startsWith(textStart), qPrintable(error.userMessage()));
            QCOMPARE(error.errorTitle(), QStringLiteral("Key Pairing Error"));
            QCOMPARE(error.publicKey().has_value(), code != int(Code::noPublickeyWithAdditionalPair_2b));
        }
        // The log line of the first step ends in a period; the error's text does not.
        if (code == int(Code::firstTimeAbort_1a)) {
            QVERIFY(test::logLines(u"KeyPair", LogLevel::Fault)
                        .contains(QStringLiteral("1a: First time pair, no cached key data.")));
        }
    }

    // A failing request for the vault key by login id is the caller's to show, unchanged.
    void aFailingLoginIdRequestPassesUnchanged()
    {
        seed(QStringLiteral("nothing"));
        m_keys->failNext(QStringLiteral("get-vault-key"), FakeKeyService::UnknownLock);
        try {
            PairingKeyService pairer = service();
            auto pairing = pairer.additionalPair(newKey());
            await(std::move(pairing));
            QFAIL("paired");
        } catch (const SetupError& error) {
            QCOMPARE(error.code(), SetupErrorCode::unknownLock);
        }
    }

    // The check before a first pairing passes without a vault or with cached data that opens it.
    void theCheckBeforeAFirstPairing_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("code");
        QTest::newRow("no vault") << "none" << -1;
        QTest::newRow("cache opens") << "opens" << -1;
        QTest::newRow("nothing cached") << "nothing" << int(Code::firstTimeAbort_1a);
        QTest::newRow("stale cache") << "stale" << int(Code::failedToDecryptWithCachedKeyData_1b);
    }

    void theCheckBeforeAFirstPairing()
    {
        QFETCH(QString, account);
        QFETCH(int, code);
        seed(account);
        int thrown = -1;
        try {
            PairingKeyService checker = service();
            auto check = checker.checkFirstTimePair(*m_localLockId->value());
            await(std::move(check));
        } catch (const PairingKeyService::PairingError& error) {
            thrown = int(error.code());
        }
        QCOMPARE(thrown, code);
        QVERIFY(!endpoints().contains(QStringLiteral("pair")));
    }
};

QTEST_GUILESS_MAIN(TestPairingKeyService)
#include "TestPairingKeyService.moc"
