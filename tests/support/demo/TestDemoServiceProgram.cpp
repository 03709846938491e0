#include <memory>

#include <QJsonDocument>
#include <QTest>

#include "core/Account/AuthenticationClient.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/Analytics/LogEventRequest.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/ServerConfiguration.h"
#include "core/Networking/WebRequestPerformer.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ScriptedRequestPerformer.h"
#include "tests/support/ThrownCode.h"
#include "tests/support/FakeVault.h"
#include "tests/support/demo/DemoProgramOutput.h"
#include "tests/support/demo/DemoService.h"

using namespace quillmar;
using namespace quillmar::test;

// The demo's web service as the demo runs it: its own process, whose printout is all a person (or
// the run script) gets to know. The real client signs in with what it printed.
class TestDemoServiceProgram : public QObject {
    Q_OBJECT

private:
    enum Person { Fresh, Vaulted, Sharer, Late };

    std::unique_ptr<DemoProgramOutput> m_program;
    std::shared_ptr<NetworkingClient> m_network;
    std::unique_ptr<AuthenticationClient> m_client;

    LoginResponse signIn(const QString& email, const QString& password)
    {
        return test::await(m_client->performLogin(email, password));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_program
            = std::make_unique<DemoProgramOutput>(QStringList { QStringLiteral("--vault-items"), QStringLiteral("3") });
        QVERIFY2(m_program->error().isEmpty(), qPrintable(m_program->error()));
        QVERIFY2(m_program->baseUrl().startsWith(QStringLiteral("http://127.0.0.1:")), qPrintable(m_program->text()));
        m_network = std::make_shared<NetworkingClient>(
            std::make_shared<WebRequestPerformer>(
                ServerConfiguration { m_program->baseUrl(), std::chrono::seconds(5), std::nullopt }),
            std::make_shared<FixedNetworkMonitor>(true));
        m_client = std::make_unique<AuthenticationClient>(m_network);
    }

    void printsWhatADemoNeeds()
    {
        QCOMPARE(m_program->accounts().size(), 4);
        QCOMPARE(m_program->pin(), QStringLiteral("2468"));
        // The printed code is one the recovery screen reads.
        QVERIFY(recoveryKeyFromCode(m_program->recoveryCode()).has_value());
        QVERIFY(m_program->text().contains(QStringLiteral("3 own items")));
    }

    // What the service holds behind the printout, opened with each reader's own keys.
    void seedsVaultsWithRealCrypto()
    {
        DemoService service(DemoSeed::make(8));
        const DemoSeed& seed = service.seed();
        FakeVault& vault = service.vault();
        const QList<VaultObjectId> annItems = vault.itemIds(seed.vaulted.userId);
        const QList<VaultObjectId> samItems = vault.itemIds(seed.sharer.userId);
        QCOMPARE(annItems.size(), 8 + 3);
        QCOMPARE(samItems.size(), 3);
        QVERIFY(vault.itemIds(seed.fresh.userId).isEmpty());

        int withCode = 0;
        int pinProtected = 0;
        for (const VaultObjectId& id : annItems) {
            const std::optional<QJsonObject> payload = vault.payload(id, seed.vaulted.userId);
            QVERIFY2(payload.has_value(), qPrintable(id.uuidString()));
            const QByteArray text = QJsonDocument(*payload).toJson(QJsonDocument::Compact);
            withCode += text.contains("\"credOTPAuth\"") ? 1 : 0;
            pinProtected += text.contains("\"type\":\"2fa\"") ? 1 : 0;
        }
        // Shared items open with the recipient's private key.
        for (const VaultObjectId& id : samItems) {
            QVERIFY(annItems.contains(id));
        }
        QVERIFY(withCode >= 2);
        QVERIFY(pinProtected >= 2);
    }

    void signsInEverySeededAccount_data()
    {
        QTest::addColumn<int>("person");
        QTest::newRow("fresh account without a vault") << int(Fresh);
        QTest::newRow("account with a vault") << int(Vaulted);
        QTest::newRow("account that shares items") << int(Sharer);
    }

    void signsInEverySeededAccount()
    {
        QFETCH(int, person);
        const DemoProgramOutput::Account account = m_program->accounts().at(person);
        const LoginResponse first = signIn(account.email, account.password);
        QCOMPARE(first.email, account.email);
        // Addresses are matched without regard to letter case; the account stays the same.
        QCOMPARE(signIn(account.email.toUpper(), account.password).userId, first.userId);
    }

    // What the program reports of a share is taken, not refused as an unknown address.
    void takesEventReports()
    {
        const DemoProgramOutput::Account account = m_program->accounts().at(Vaulted);
        const LoginResponse login = signIn(account.email, account.password);
        LogEventRequest report { login.userId, TypesafeWrapper<LowercaseUUID, VaultSession>(LowercaseUUID()),
            LogEventRequest::Event::password_sharing,
            { LogEventRequest::platformName.toString(), QStringLiteral("https://example.com") } };
        QCOMPARE(test::await(send(std::move(report), *m_network)).status, 0);
    }

    void printedRecoveryCodeOpensItsAccount_data()
    {
        QTest::addColumn<int>("person");
        QTest::newRow("account with a vault") << int(Vaulted);
        QTest::newRow("account that shares items") << int(Sharer);
    }

    // The code a person copies from the printout opens that account's recovery record, and the key it
    // yields opens the account's private key; another code opens nothing.
    void printedRecoveryCodeOpensItsAccount()
    {
        QFETCH(int, person);
        const DemoProgramOutput::Account account = m_program->accounts().at(person);
        const LoginResponse login = signIn(account.email, account.password);
        RecoveryWebClient recovery(m_network);
        const GetVaultKeyResponse answer = test::await(recovery.getRecoveryKey(login.loginId));
        const std::optional<RecoveryKey> code = recoveryKeyFromCode(account.recoveryCode);
        QVERIFY2(code.has_value(), qPrintable(m_program->text()));
        const KeyEncryptionKey kek = decrypt(*code, answer.KEK);
        const PEM::PrivateKey privateKey = decrypt(kek, answer.vaultKey.privateKey());
        QVERIFY(!privateKey.rawValue().isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::exception, decrypt(RecoveryKey(SecureRandom::randomBytes(16)), answer.KEK));
    }

    void refusesWrongSignIns_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<LoginErrorCode>("expected");
        const DemoProgramOutput::Account vaulted = m_program->accounts().at(Vaulted);
        QTest::newRow("wrong password") << vaulted.email << vaulted.password + QStringLiteral("x")
                                        << LoginErrorCode::invalidPassword;
        QTest::newRow("empty password") << vaulted.email << QString() << LoginErrorCode::invalidPassword;
        QTest::newRow("unknown address") << QStringLiteral("nobody@example.com") << vaulted.password
                                         << LoginErrorCode::invalidEmail;
    }

    void refusesWrongSignIns()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(LoginErrorCode, expected);
        QCOMPARE(thrownCode<LoginError>([&] { signIn(email, password); }), expected);
    }

    void confirmsTheLateAddressAtItsThirdSignIn()
    {
        const DemoProgramOutput::Account account = m_program->accounts().at(Late);
        // A wrong password does not count as a sign-in.
        QCOMPARE(thrownCode<LoginError>([&] { signIn(account.email, QStringLiteral("wrong")); }),
            LoginErrorCode::invalidPassword);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QCOMPARE(thrownCode<LoginError>([&] { signIn(account.email, account.password); }),
                LoginErrorCode::unconfirmedEmail);
        }
        QCOMPARE(signIn(account.email, account.password).email, account.email);
        QCOMPARE(signIn(account.email, account.password).email, account.email);
    }
};

QTEST_GUILESS_MAIN(TestDemoServiceProgram)
#include "TestDemoServiceProgram.moc"
