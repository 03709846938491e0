#include <QTest>

#include <QSignalSpy>

#include "base/LogStore.h"
#include "core/Account/TwoFactorClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeVault;
using quillmar::test::FakeWebService;
using ListModel = PasswordListViewModel;

namespace {

const UserId SessionAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId SessionBob = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
const SerialNumber AnnSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const SerialNumber BobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:60"_qs);
const QByteArray AnnKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray BobKey = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");

QJsonObject sessionLogin(const QString& username)
{
    return QJsonObject { { "username", username }, { "password", "pw" } };
}

QStringList usernamesOf(const ListModel& model)
{
    QStringList names;
    if (const auto* loaded = std::get_if<ListModel::Loaded>(&model.state())) {
        for (const auto& object : loaded->objects) {
            names.append(object->username());
        }
    }
    return names;
}

} // namespace

// The list of Ann's items against the fake web service's vault, through her real session manager.
class TestPasswordListSession : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeVault> m_vault;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::unique_ptr<NotificationCenter> m_center;
    QList<std::shared_ptr<VaultSessionManager>> m_managers;

    std::shared_ptr<User> signIn(
        const UserId& id, const QString& email, const SerialNumber& serial, const QByteArray& key, bool frozen = false)
    {
        auto fob = std::make_shared<Fob>(u"Fob"_qs, id, serial, EncryptionKey(AESKey(key)), 0.0, FirmwareVersion(731));
        fob->setIsFrozen(frozen);
        auto user = User::make(email, email.section(u'@', 0, 0), id, { fob });
        const auto client = m_service->makeClient();
        VaultSessionManager::Dependencies dependencies;
        dependencies.web = std::make_shared<VaultWebClient>(client);
        dependencies.twoFactor = std::make_shared<TwoFactorClient>(client);
        dependencies.networkClient = client;
        dependencies.vaultObjectCache = m_cache;
        dependencies.keychain = m_keychain;
        dependencies.localLockId = m_localLockId;
        dependencies.userStore = m_store;
        dependencies.notifications = m_center.get();
        auto manager = std::make_shared<VaultSessionManager>(user, dependencies);
        user->setSessionManager(manager);
        m_managers.append(manager);
        return user;
    }

    std::unique_ptr<ListModel> listOf(const std::shared_ptr<User>& user)
    {
        ListModel::Services services;
        services.notifications = m_center.get();
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        return std::make_unique<ListModel>(user, AppContext(AppContext::Main {}), services);
    }

    int requestsTo(const QString& endpoint) const { return int(m_service->requestsTo(u"/api/"_qs + endpoint).size()); }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_vault = std::make_unique<FakeVault>(*m_service);
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_cache = std::make_shared<VaultObjectCache>(m_keychain);
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_center = std::make_unique<NotificationCenter>();
        m_vault->addAccount(SessionAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->addAccount(SessionBob, u"bob@example.com"_qs, u"Bob"_qs, 2);
        m_vault->addCredential(SessionAnn, AnnSerial.text(), AnnKey, u"Fob"_qs);
        m_vault->addCredential(SessionBob, BobSerial.text(), BobKey, u"Fob"_qs);
        m_vault->registerLock(SessionAnn, *m_localLockId->value());
        m_vault->registerLock(SessionBob, *m_localLockId->value());
    }

    void cleanup()
    {
        for (const auto& manager : std::as_const(m_managers)) {
            manager->endVault();
        }
        m_managers.clear();
    }

    void onlyItsOwnUsersSessionMovesIt()
    {
        m_vault->addItem(SessionAnn, sessionLogin(u"zed"_qs));
        m_vault->addItem(SessionAnn, sessionLogin(u"amy"_qs));
        m_vault->addItem(SessionBob, sessionLogin(u"bob's"_qs));
        const auto ann = signIn(SessionAnn, u"ann@example.com"_qs, AnnSerial, AnnKey);
        const auto bob = signIn(SessionBob, u"bob@example.com"_qs, BobSerial, BobKey);
        auto list = listOf(ann);
        QVERIFY(std::holds_alternative<ListModel::Loading>(list->state()));
        QSignalSpy changed(list.get(), &ListModel::stateChanged);

        // Bob's load posts "getAllVaultObjects" for Bob: Ann's list stays as it was.
        await(bob->sessionManager()->getAllVaultObjects());
        QVERIFY(test::settled(*m_center));
        QCOMPARE(changed.size(), 0);

        // Ann's own load: the answer. Her session's notification that follows reads her store, whose
        // list the answer was: it is not listed a second time.
        list->getAllVaultObjects(false);
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(test::settled(*m_center));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(usernamesOf(*list), (QStringList { u"amy"_qs, u"zed"_qs }));
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 2); // Bob's and Ann's

        // Bob's edit posts "updateVaultObjects" for Bob only.
        const auto bobs = await(bob->sessionManager()->getAllVaultObjects());
        bobs.first()->setUsername(u"bobby"_qs);
        auto bobsUpdate = m_managers[1]->updateVaultObjects(bobs);
        await(std::move(bobsUpdate));
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);

        // Ann's edit: her list follows the store.
        const auto anns = await(ann->sessionManager()->getAllVaultObjects());
        const auto zed = anns.last();
        QCOMPARE(zed->username(), u"zed"_qs);
        zed->setUsername(u"abe"_qs);
        auto annsUpdate = m_managers[0]->updateVaultObjects({ zed });
        await(std::move(annsUpdate));
        QTRY_COMPARE(usernamesOf(*list), (QStringList { u"abe"_qs, u"amy"_qs }));
    }

    void forcedLoadReloadsPlainLoadFetches()
    {
        m_vault->addItem(SessionAnn, sessionLogin(u"amy"_qs));
        const auto ann = signIn(SessionAnn, u"ann@example.com"_qs, AnnSerial, AnnKey);
        auto list = listOf(ann);
        QSignalSpy changed(list.get(), &ListModel::stateChanged);
        list->getAllVaultObjects(false);
        QTRY_VERIFY(list->isLoaded());
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);

        // Loaded: a plain load answers from the session, a forced one downloads again. The session's
        // word that its items loaded may reach the list while the plain load runs: it changes nothing
        // and leaves the load's answer to be shown.
        m_vault->addItem(SessionAnn, sessionLogin(u"new"_qs));
        const int before = int(changed.size());
        m_center->post(VaultSessionNotifications::getAllVaultObjects.toString(), ann.get());
        list->getAllVaultObjects(false);
        QTRY_COMPARE(changed.size(), before + 1);
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);
        list->getAllVaultObjects(true);
        QTRY_COMPARE(usernamesOf(*list), (QStringList { u"amy"_qs, u"new"_qs }));
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 2);
    }

    void noKeyNeedsLoginWithoutBanner()
    {
        int banners = 0;
        const auto token = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [&banners](const Notification&) { ++banners; });
        const auto ann = signIn(SessionAnn, u"ann@example.com"_qs, AnnSerial, AnnKey, true);
        auto list = listOf(ann);
        list->getAllVaultObjects(false);
        QTRY_VERIFY(std::holds_alternative<ListModel::NeedLogin>(list->state()));
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QCOMPARE(banners, 0);
        QCOMPARE(test::logLines(u"Vault", LogLevel::Error).filter(u"Failed to get vault objects: "_qs).size(), 1);
    }

    void networkErrorIsAnErrorAndABanner()
    {
        int banners = 0;
        const auto token = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [&banners](const Notification&) { ++banners; });
        const auto ann = signIn(SessionAnn, u"ann@example.com"_qs, AnnSerial, AnnKey);
        auto list = listOf(ann);
        // The web service is gone: every request fails in transport.
        m_vault.reset();
        m_service.reset();
        list->getAllVaultObjects(false);
        QTRY_VERIFY_WITH_TIMEOUT(!std::holds_alternative<ListModel::Loading>(list->state()), 60000);
        QVERIFY(std::holds_alternative<ListModel::Failed>(list->state()));
        QTRY_COMPARE(banners, 1);
        QVERIFY(test::logLines(u"Vault", LogLevel::Error).filter(u"Failed to get vault objects: "_qs).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPasswordListSession)
#include "TestPasswordListSession.moc"
