#include <QSignalSpy>
#include <QTest>

#include "base/LogStore.h"
#include "core/Account/RecoveryWebClient.h"
#include "app/Onboarding/TwoFactorPINRowViewModel.h"
#include "app/Onboarding/TwoFactorPINSetupViewModel.h"
#include "app/Onboarding/UserViewModel.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/VaultKey.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Networking/SetupError.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/SignedInAccount.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using Response = test::FakeWebService::Response;

namespace {

const UserId AnnId = test::SignedInAccount::id;
const QString Password = test::SignedInAccount::password;

} // namespace

class TestAccountPane : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<UserStore> m_store;
    QStringList m_banners;
    ObservationToken m_bannerObservation;

    test::FakeWebService& service() { return m_vault->service(); }

    std::shared_ptr<AuthenticationClient> authentication() const
    {
        return std::make_shared<AuthenticationClient>(m_vault->client());
    }

    std::unique_ptr<UserViewModel> userModel()
    {
        return std::make_unique<UserViewModel>(m_ann,
            UserViewModel::Services {
                m_vault->client(), authentication(), std::make_shared<RecoveryWebClient>(m_vault->client()), m_store });
    }

    std::unique_ptr<TwoFactorPINSetupViewModel> setupModel(bool isEnabled)
    {
        return std::make_unique<TwoFactorPINSetupViewModel>(m_ann, isEnabled, authentication());
    }

private Q_SLOTS:
    void init()
    {
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(AnnId, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_store->setUsers({ m_ann });
        test::SignedInAccount::answerLogins(*m_vault);
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                const auto banner = notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                m_banners.append(banner.title + QStringLiteral(" / ") + banner.detail);
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        m_ann.reset();
        m_store.reset();
        m_keychain.reset();
        m_vault.reset();
    }

    // Local checks come before any request; the comparison before the form.
    void aMalformedNewPINIsRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("newPin");
        QTest::addColumn<QString>("confirmPin");
        QTest::addColumn<QString>("message");
        QTest::newRow("one digit differs") << "2468"
                                           << "2469"
                                           << "PIN does not match";
        QTest::newRow("differs and too long") << "24680"
                                              << "2468"
                                              << "PIN does not match";
        QTest::newRow("three digits") << "123"
                                      << "123"
                                      << "Invalid PIN";
        QTest::newRow("five digits") << "12345"
                                     << "12345"
                                     << "Invalid PIN";
        QTest::newRow("letter between digits") << "12a4"
                                               << "12a4"
                                               << "Invalid PIN";
        QTest::newRow("inner space") << "1 34"
                                     << "1 34"
                                     << "Invalid PIN";
    }

    void aMalformedNewPINIsRefusedBeforeAnyRequest()
    {
        QFETCH(QString, newPin);
        QFETCH(QString, confirmPin);
        auto model = setupModel(true);
        model->newPin = newPin;
        model->confirmPin = confirmPin;
        model->password = Password;
        const int before = int(service().requests().size());
        QVERIFY(!await(model->setPIN()));
        QVERIFY(model->invalidPIN());
        QTEST(model->invalidPINMessage(), "message");
        QVERIFY(!model->isLoading());
        QCOMPARE(int(service().requests().size()), before);
    }

    void aFirstPINIsStoredWithThePassword_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::newRow("digits") << "2468";
        // A sign and three digits read as an integer, as the service reads it.
        QTest::newRow("leading plus") << "+123";
    }

    void aFirstPINIsStoredWithThePassword()
    {
        QFETCH(QString, pin);
        auto model = setupModel(false);
        model->newPin = pin;
        model->confirmPin = pin;
        model->password = Password;
        QVERIFY(await(model->setPIN()));
        QCOMPARE(m_vault->vault().pin(AnnId), std::optional(pin));
        QVERIFY(!model->isLoading());
        // No current PIN was asked for.
        QCOMPARE(m_vault->requestsTo(QStringLiteral("2fa/check")), 0);
    }

    void changingThePINChecksTheCurrentOneFirst()
    {
        m_vault->vault().setPin(AnnId, QStringLiteral("1111"));
        auto model = setupModel(true);
        model->currentPin = QStringLiteral("9999");
        model->newPin = QStringLiteral("2468");
        model->confirmPin = QStringLiteral("2468");
        model->password = Password;
        QVERIFY(!await(model->setPIN()));
        QCOMPARE(model->invalidPINMessage(), QStringLiteral("Current PIN is not correct"));
        QCOMPARE(service().requestsTo(QStringLiteral("/api/login")).size(), 0);
        QCOMPARE(m_vault->vault().pin(AnnId), std::optional(QStringLiteral("1111")));

        model->currentPin = QStringLiteral("1111");
        QVERIFY(await(model->setPIN()));
        QVERIFY(!model->invalidPIN());
        QCOMPARE(m_vault->vault().pin(AnnId), std::optional(QStringLiteral("2468")));
    }

    void aWrongPasswordFlagsThePasswordAndStoresNothing()
    {
        auto model = setupModel(false);
        model->newPin = QStringLiteral("2468");
        model->confirmPin = QStringLiteral("2468");
        model->password = QStringLiteral("wrong");
        QVERIFY(!await(model->setPIN()));
        QVERIFY(model->invalidPassword());
        QVERIFY(!model->invalidPIN());
        QVERIFY(!model->isLoading());
        QCOMPARE(m_vault->requestsTo(QStringLiteral("2fa/set")), 0);
        QCOMPARE(m_vault->vault().pin(AnnId), std::nullopt);
    }

    void anyOtherFailureIsThrownAndEndsLoading()
    {
        service().on("POST", QStringLiteral("/api/2fa/set"), Response::envelope(-64));
        auto model = setupModel(false);
        model->newPin = QStringLiteral("2468");
        model->confirmPin = QStringLiteral("2468");
        model->password = Password;
        QVERIFY_THROWS_EXCEPTION(std::exception, await(model->setPIN()));
        QVERIFY(!model->isLoading());
        QVERIFY(!model->invalidPIN());
        QVERIFY(!model->invalidPassword());
    }

    void thePINRowTrustsARecordedPINAndAsksOtherwise()
    {
        TwoFactorPINRowViewModel row(m_ann);
        QVERIFY(row.pinState().isLoading());
        await(row.loadPINState());
        QCOMPARE(row.pinState().value() ? std::optional(*row.pinState().value()) : std::nullopt, std::optional(false));
        m_vault->vault().setPin(AnnId, QStringLiteral("2468"));
        await(row.loadPINState());
        QCOMPARE(row.pinState().value() ? std::optional(*row.pinState().value()) : std::nullopt, std::optional(true));
        const int asked = m_vault->requestsTo(QStringLiteral("2fa/enabled"));
        QCOMPARE(asked, 2);

        m_ann->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        await(row.loadPINState());
        QCOMPARE(m_vault->requestsTo(QStringLiteral("2fa/enabled")), asked);
        QVERIFY(row.pinState().value() && *row.pinState().value());

        m_ann->setTwoFactorPINStatus(User::TwoFactorPINStatus::unknown);
        service().on("POST", QStringLiteral("/api/2fa/enabled"), Response::envelope(-64));
        await(row.loadPINState());
        QCOMPARE(row.pinState().kind(), LoadingState<bool>::Kind::Error);
    }

    void aChangedNameIsSavedAndAMissingSignatureFlagged()
    {
        service().on("POST", QStringLiteral("/api/get-email"),
            Response::envelope(0,
                { { QStringLiteral("email"), QStringLiteral("ann@example.com") },
                    { QStringLiteral("name"), QStringLiteral("Ann Lee") } }));
        m_vault->vault().setKeySignature(AnnId, test::FakeVault::KeySignature::None);
        using Call = platform::MemoryKeychain::Call;
        const int writesBefore = m_keychain->callCount(Call::Set);
        auto model = userModel();
        await(model->refreshAccount());
        QCOMPARE(m_ann->name(), QStringLiteral("Ann Lee"));
        QVERIFY(model->needToCreateSignedKey());
        QCOMPARE(m_keychain->callCount(Call::Set), writesBefore + 1);
        UserStore reread(m_keychain, UserEnvironment {});
        QCOMPARE(reread.users().size(), 1);
        QCOMPARE(reread.users().constFirst()->name(), QStringLiteral("Ann Lee"));

        // The same name again is not saved again.
        const int writesAfterChange = m_keychain->callCount(Call::Set);
        await(model->refreshAccount());
        QCOMPARE(m_keychain->callCount(Call::Set), writesAfterChange);
    }

    void aFailedNameRequestSendsNoKeyRequest()
    {
        service().on("POST", QStringLiteral("/api/get-email"), Response::envelope(-64));
        const int keyRequests = m_vault->requestsTo(QStringLiteral("get-vault-public-key"));
        auto model = userModel();
        await(model->refreshAccount());
        QCOMPARE(m_vault->requestsTo(QStringLiteral("get-vault-public-key")), keyRequests);
        QVERIFY(!model->needToCreateSignedKey());
        QVERIFY(m_banners.isEmpty());
    }

    void enablingGroupShareProvesThePasswordFirst()
    {
        service().on("POST", QStringLiteral("/api/get-email"),
            Response::envelope(0,
                { { QStringLiteral("email"), QStringLiteral("ann@example.com") },
                    { QStringLiteral("name"), QStringLiteral("Ann") } }));
        m_vault->vault().setKeySignature(AnnId, test::FakeVault::KeySignature::None);
        auto model = userModel();
        await(model->refreshAccount());
        QVERIFY(model->needToCreateSignedKey());

        model->password = QStringLiteral("wrong");
        await(model->enableGroupShare());
        QTRY_COMPARE(m_banners, QStringList { QStringLiteral("Failed to enable group share / Invalid Password") });
        QVERIFY(model->needToCreateSignedKey());
        QCOMPARE(m_vault->requestsTo(QStringLiteral("enable-sharing")), 0);

        model->password = Password;
        await(model->enableGroupShare());
        QTRY_COMPARE(m_banners.size(), 2);
        QCOMPARE(m_banners.constLast(), QStringLiteral("Group Share Enabled / "));
        QVERIFY(!model->needToCreateSignedKey());
        QCOMPARE(model->password, Password);
        // The service now holds a signed key: the pane opened again does not ask for one.
        auto reopened = userModel();
        await(reopened->refreshAccount());
        QVERIFY(!reopened->needToCreateSignedKey());
    }

    void theRecoveryStateReadsTheServiceAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("code exists") << 0 << int(LoadingState<bool>::Kind::Loaded) << true;
        QTest::newRow("invalid request: none") << -64 << int(LoadingState<bool>::Kind::Loaded) << false;
        QTest::newRow("rate limited: unknown") << -36 << int(LoadingState<bool>::Kind::Error) << false;
    }

    void theRecoveryStateReadsTheServiceAnswer()
    {
        QFETCH(int, status);
        QJsonObject fields;
        if (status == 0) {
            // The account's record as the service keeps it: its KEK sealed under a recovery key, and
            // the vault key as get-vault-key gives it.
            const test::FakeVault& vault = m_vault->vault();
            fields = { { QStringLiteral("KEK"),
                           encrypt(RecoveryKey(QByteArray(16, 'r')), vault.kek(AnnId), makeNonce()).toJson() },
                { QStringLiteral("vaultKey"),
                    VaultKey(vault.publicKey(AnnId), vault.privateKey(AnnId), vault.kek(AnnId), vault.cek(AnnId),
                        vault.privateKeyNonce(AnnId))
                        .toJson() } };
        }
        service().on("POST", QStringLiteral("/api/recovery/get-recovery-key"), Response::envelope(status, fields));
        auto model = userModel();
        QVERIFY(model->recoveryCodeState().isLoading());
        await(model->refreshRecoveryCodeState());
        QTEST(int(model->recoveryCodeState().kind()), "kind");
        QTEST(model->recoveryCodeState().value() && *model->recoveryCodeState().value(), "exists");
        const auto requests = service().requestsTo(QStringLiteral("/api/recovery/get-recovery-key"));
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.constLast().json().value(QStringLiteral("userId")).toString(), AnnId.uuidString());
        QVERIFY(!requests.constLast().json().value(QStringLiteral("token")).toString().isEmpty());
    }

    void deletingEverythingWithoutALoadedVaultDoesNothing()
    {
        auto model = userModel();
        QCOMPARE(model->numObjects(), 0);
        await(model->deleteAllVaultObjects());
        QCOMPARE(service().requestsTo(QStringLiteral("/api/login")).size(), 0);
        QVERIFY(m_banners.isEmpty());
    }

    // A wrong password deletes nothing, and says so in a banner and the log; the right one deletes
    // every item the vault held.
    void deletingEverythingProvesThePasswordFirst()
    {
        LogStore::shared().clear();
        for (const QString& username : { QStringLiteral("ann"), QStringLiteral("bob") }) {
            m_vault->vault().addItem(AnnId,
                { { "type", "credBase" }, { "username", username }, { "password", "pw" },
                    { "usages",
                        QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "https://example.com" } } } },
                    { "meta", QJsonArray {} } });
        }
        await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        auto model = userModel();
        QCOMPARE(model->numObjects(), 2);

        model->password = QStringLiteral("wrong");
        await(model->deleteAllVaultObjects());
        QTRY_COMPARE(m_banners, QStringList { QStringLiteral("Login Error / Invalid Password") });
        QVERIFY(test::logLines(u"Generic", LogLevel::Error)
                    .contains(QStringLiteral("Failed to delete all vault objects for <private>: <private>")));
        QCOMPARE(m_vault->requestsTo(QStringLiteral("delete-vault-object")), 0);
        QCOMPARE(m_vault->vault().itemIds(AnnId).size(), 2);

        model->password = Password;
        await(model->deleteAllVaultObjects());
        QVERIFY(m_vault->vault().itemIds(AnnId).isEmpty());
        QCOMPARE(m_banners.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAccountPane)
#include "TestAccountPane.moc"
