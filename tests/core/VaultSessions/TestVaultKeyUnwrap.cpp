#include <QJsonArray>
#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"
#include "core/Networking/APIError.h"
#include "core/Networking/SetupError.h"
#include "core/VaultSessions/VaultKeyUnwrap.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeVault;
using quillmar::test::FakeWebService;
using quillmar::test::logLines;

namespace {

const QString AnnId = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString BobId = QStringLiteral("1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
const QString LockText = QStringLiteral("7d9e8f70-1a2b-4c3d-9e8f-7a6b5c4d3e2f");
const QString FobSerial = QStringLiteral("0A:1B:2C:3D:4E:5F");
const QByteArray FobKey = QByteArray::fromHex("00112233445566778899aabbccddeeff");

template <typename Id> Id idOf(const QString& text)
{
    return *Id::fromString(text);
}

// Two accounts: Ann with a fob, this computer's lock and one item; Bob, to whom the item is shared.
QJsonObject vaultDescription()
{
    const QJsonObject ann { { "userId", AnnId }, { "email", "ann@example.com" }, { "name", "Ann" }, { "rsaFixture", 1 },
        { "credentials",
            QJsonArray { QJsonObject { { "serialNumber", FobSerial },
                { "aesKey", QString::fromLatin1(FobKey.toBase64()) }, { "keyName", "Fob" } } } },
        { "locks", QJsonArray { LockText } },
        { "items",
            QJsonArray { QJsonObject { { "payload", QJsonObject { { "username", "ann" } } },
                { "sharedWith", QJsonArray { QJsonObject { { "userId", BobId }, { "permission", 3 } } } } } } } };
    const QJsonObject bob { { "userId", BobId }, { "email", "bob@example.com" }, { "name", "Bob" }, { "rsaFixture", 2 },
        { "locks", QJsonArray { LockText } } };
    return { { "accounts", QJsonArray { ann, bob } } };
}

VaultKeyUnwrap::Credential unwrapFob(const QString& serial = FobSerial, const QByteArray& key = FobKey)
{
    return { *SerialNumber::fromString(serial), EncryptionKey(AESKey(key)), u"\"Key: Fob: "_qs + serial + u'"' };
}

} // namespace

// The unwrap and the session opening against a fake web service that holds real encrypted vaults.
class TestVaultKeyUnwrap : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeVault> m_vault;
    std::unique_ptr<VaultWebClient> m_web;

    QCoro::Task<DecryptedVaultKey> unwrap(
        VaultKeyUnwrap::Credential credential, const QString& lock = LockText, const QString& user = AnnId)
    {
        return VaultKeyUnwrap::getVaultKey(
            *m_web, idOf<UserId>(user), u"ann@example.com"_qs, idOf<LockId>(lock), std::move(credential));
    }

    // Runs the unwrap and gives its failure, or nothing when it succeeded.
    std::exception_ptr failureOf(QCoro::Task<DecryptedVaultKey> task)
    {
        try {
            await(std::move(task));
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_vault = std::make_unique<FakeVault>(*m_service);
        m_vault->seed(vaultDescription());
        m_web = std::make_unique<VaultWebClient>(m_service->makeClient());
    }

    void unwrapsTheVaultsKeysWithOneRequest()
    {
        const UserId ann = idOf<UserId>(AnnId);
        const DecryptedVaultKey key = await(unwrap(unwrapFob()));
        QCOMPARE(key.KEK(), m_vault->kek(ann));
        QCOMPARE(key.CEK(), m_vault->cek(ann));
        QCOMPARE(key.privateKey(), m_vault->privateKey(ann));
        // The nonce is the one that sealed the private key.
        QCOMPARE(key.nonce(), m_vault->privateKeyNonce(ann));
        QCOMPARE(m_service->requestsTo(u"/api/get-vault-key"_qs).size(), 1);
        const QJsonObject body = m_service->requestsTo(u"/api/get-vault-key"_qs).constFirst().json();
        QCOMPARE(body.value("lockId").toString(), LockText);
        QVERIFY(!body.contains("loginId"));
        // Neither the address nor the serial number reaches the stored log.
        QCOMPARE(logLines(u"Vault", LogLevel::Info), QStringList { u"Get vault key for <private> with <private>"_qs });
    }

    void aCopyKeepsItsKeyWhenAnotherIsDropped()
    {
        const QByteArray cek(32, 'c');
        QByteArray callersCopy = cek;
        std::optional<DecryptedVaultKey> first(std::in_place, KeyEncryptionKey(QByteArray(32, 'k')),
            ContentEncryptionKey(callersCopy), PEM::PrivateKey(QByteArray("pem")), Nonce(QByteArray(16, 'n')));
        const DecryptedVaultKey second = *first;
        first.reset();
        QCOMPARE(second.CEK().rawValue(), cek);
        QCOMPARE(second.KEK().rawValue(), QByteArray(32, 'k'));
        QCOMPARE(callersCopy, cek);
    }

    void aSerialInAnotherLetterCaseIsTheSameKey()
    {
        const DecryptedVaultKey key = await(unwrap(unwrapFob(FobSerial.toLower())));
        QCOMPARE(key.CEK(), m_vault->cek(idOf<UserId>(AnnId)));
    }

    void failuresSayWhetherTheCredentialIsToBlame_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("aesKey");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("scriptedStatus");
        QTest::addColumn<bool>("disqualifies");
        QTest::addColumn<QString>("errorLine");
        const QString otherLock = QStringLiteral("99999999-1a2b-4c3d-9e8f-7a6b5c4d3e2f");
        QTest::newRow("unknown lock") << FobSerial << FobKey << otherLock << 0 << true
                                      << u"Vault key does not exist for <private>"_qs;
        QTest::newRow("unknown key") << u"0A:1B:2C:3D:4E:60"_qs << FobKey << LockText << 0 << true << QString();
        QTest::newRow("key does not open the KEK") << FobSerial << QByteArray(16, 'x') << LockText << 0 << true
                                                   << u"Failed to decrypt vault key with credential <private>: "_qs;
        QTest::newRow("database down") << FobSerial << FobKey << LockText << -11 << false << QString();
        QTest::newRow("rate limited") << FobSerial << FobKey << LockText << -36 << false << QString();
        QTest::newRow("invalid request") << FobSerial << FobKey << LockText << -64 << false << QString();
        QTest::newRow("session expired") << FobSerial << FobKey << LockText << -24 << false << QString();
        QTest::newRow("unknown code") << FobSerial << FobKey << LockText << -999 << false << QString();
    }
    void failuresSayWhetherTheCredentialIsToBlame()
    {
        QFETCH(QString, serial);
        QFETCH(QByteArray, aesKey);
        QFETCH(QString, lock);
        QFETCH(int, scriptedStatus);
        QFETCH(bool, disqualifies);
        QFETCH(QString, errorLine);
        if (scriptedStatus != 0) {
            m_vault->failNext(u"get-vault-key"_qs, scriptedStatus);
        }
        const std::exception_ptr failure = failureOf(unwrap(unwrapFob(serial, aesKey), lock));
        QVERIFY(failure);
        QCOMPARE(VaultKeyUnwrap::disqualifiesCredential(failure), disqualifies);
        const QStringList errors = logLines(u"Vault", LogLevel::Error);
        if (errorLine.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.constFirst().startsWith(errorLine), qPrintable(errors.constFirst()));
        }
    }

    void aMalformedAnswerDoesNotBlameTheCredential()
    {
        m_vault->failNext(u"get-vault-key"_qs, FakeWebService::Response::envelope(0, { { "KEK", "nonsense" } }));
        const std::exception_ptr failure = failureOf(unwrap(unwrapFob()));
        QVERIFY(failure);
        QVERIFY(!VaultKeyUnwrap::disqualifiesCredential(failure));
        QVERIFY(!VaultKeyUnwrap::disqualifiesCredential(
            std::make_exception_ptr(VaultSessionManagerError(VaultSessionManagerErrorCode::noKey))));
    }

    void theServiceOpensASessionOnlyForTheVaultsSignature()
    {
        const UserId ann = idOf<UserId>(AnnId);
        const LockId lock = idOf<LockId>(LockText);
        const DecryptedVaultKey key = await(unwrap(unwrapFob()));
        const QByteArray challenge = await(m_web->registerVaultSession(ann, lock)).challenge;
        QCOMPARE(challenge.size(), 32);

        // Another account's key signs nothing that opens Ann's vault.
        const QByteArray foreign = PEM::sign(m_vault->privateKey(idOf<UserId>(BobId)), challenge);
        QCOMPARE(test::thrownCode<APIError>([&] { await(m_web->openVaultSession(ann, lock, foreign)); }),
            std::optional(APIErrorCode::invalidRequest));

        // A challenge answers one opening: register again, then sign with the vault's key.
        const QByteArray second = await(m_web->registerVaultSession(ann, lock)).challenge;
        QVERIFY(second != challenge);
        const QByteArray signature = PEM::sign(key.privateKey(), second);
        QCOMPARE(PEM::sign(key.privateKey(), second), signature);
        const VaultSessionId token = await(m_web->openVaultSession(ann, lock, signature)).token;
        QCOMPARE(m_vault->sessions(ann), QList<VaultSessionId> { token });

        // The session reads the vault: the owned item opens with the CEK.
        const GetVaultResponse vault = await(m_web->getAllVaultObjects(ann, token));
        QCOMPARE(vault.vaultData.size(), 1);
        const auto* owned = std::get_if<SharePackage::Owned>(&vault.vaultData.constFirst().objKey().type());
        QVERIFY(owned);
        const AESKey itemKey = decrypt(key.CEK(), owned->aes);
        QCOMPARE(itemKey.rawValue().size(), 16);

        // An expired session is refused and left out of the status.
        m_vault->expireSessions(ann);
        QCOMPARE(test::thrownCode<SetupError>([&] { await(m_web->getAllVaultObjects(ann, token)); }),
            std::optional(SetupErrorCode::userNotLoggedIn));
        QVERIFY(await(m_web->getVaultStatus({ token })).vaultStates.isEmpty());
    }

    void anAcceptedShareReplacesTheRecipientsPackage()
    {
        const UserId bob = idOf<UserId>(BobId);
        const LockId lock = idOf<LockId>(LockText);
        const QByteArray challenge = await(m_web->registerVaultSession(bob, lock)).challenge;
        const VaultSessionId token
            = await(m_web->openVaultSession(bob, lock, PEM::sign(m_vault->privateKey(bob), challenge))).token;
        const VaultObjectId item = m_vault->itemIds(bob).constFirst();
        QVERIFY(!m_vault->package(item, bob).value("rsa").toString().isEmpty());

        const GetVaultResponse shared = await(m_web->getAllVaultObjects(bob, token));
        const auto* rsa = std::get_if<SharePackage::Shared>(&shared.vaultData.constFirst().objKey().type());
        QVERIFY(rsa);
        const GCMObject<AESKey> accepted
            = SharePackage::acceptShare(rsa->rsa, m_vault->privateKey(bob), m_vault->cek(bob));
        await(m_web->acceptShare(bob, token, item, SharePackage(accepted)));

        QVERIFY(m_vault->package(item, bob).value("aes").isObject());
        QCOMPARE(m_vault->payload(item, bob)->value("username").toString(), u"ann"_qs);
        const GetVaultResponse owned = await(m_web->getAllVaultObjects(bob, token));
        QVERIFY(std::holds_alternative<SharePackage::Owned>(owned.vaultData.constFirst().objKey().type()));
    }

    void aPrivateKeyWithCarriageReturnsSignsAlike()
    {
        const PEM::PrivateKey key = m_vault->privateKey(idOf<UserId>(AnnId));
        QString text;
        for (qsizetype i = 0; i + 1 < key.rawValue().size(); i += 2) {
            text.append(QChar(char16_t(quint8(key.rawValue()[i]) | (quint8(key.rawValue()[i + 1]) << 8))));
        }
        QVERIFY(!text.contains(u'\r'));
        const PEM::PrivateKey crlf = PEM::privateKeyFromString(QString(text).replace(u"\n"_qs, u"\r\n"_qs));
        QCOMPARE(PEM::sign(crlf, "challenge"), PEM::sign(key, "challenge"));
    }

    void statusReportsChangesOfAnotherClientToEverySession()
    {
        const UserId ann = idOf<UserId>(AnnId);
        const UserId bob = idOf<UserId>(BobId);
        const LockId lock = idOf<LockId>(LockText);
        const DecryptedVaultKey key = await(unwrap(unwrapFob()));
        const QByteArray challenge = await(m_web->registerVaultSession(ann, lock)).challenge;
        const VaultSessionId token
            = await(m_web->openVaultSession(ann, lock, PEM::sign(key.privateKey(), challenge))).token;

        const VaultObjectId item = m_vault->itemIds(ann).constFirst();
        m_vault->updateByAnotherClient(item, { { "username", "ann2" } });
        QCOMPARE(m_vault->payload(item, ann)->value("username").toString(), u"ann2"_qs);
        // The recipient reads the same payload through its "rsa" package.
        QCOMPARE(m_vault->payload(item, bob)->value("username").toString(), u"ann2"_qs);
        m_vault->deleteByAnotherClient(item);

        const VaultStatusResponse status = await(m_web->getVaultStatus({ token }));
        QCOMPARE(status.vaultStates.size(), 1);
        QList<VaultState::ChangeType> kinds;
        for (const VaultState::ChangeStatus& change : status.vaultStates.constFirst().changedCreds) {
            QCOMPARE(change.credId, item);
            kinds.append(change.changeType);
        }
        QCOMPARE(kinds,
            (QList<VaultState::ChangeType> { VaultState::ChangeType::updated, VaultState::ChangeType::deleted }));
        QCOMPARE(status.vaultStates.constFirst().keyStates.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVaultKeyUnwrap)
#include "TestVaultKeyUnwrap.moc"
