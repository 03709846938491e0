#include <QTest>

#include <QJsonArray>
#include <QSignalSpy>

#include "app/MainWindow/ItemDetailViewModel.h"
#include "app/MainWindow/PasswordCommandKeys.h"
#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultState.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using quillmar::test::await;
using DetailModel = ItemDetailViewModel;
using Permission = VaultUser::PermissionOptions;
namespace commands = PasswordCommandNotifications;

namespace {

const UserId ItemAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId ItemBob = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");

QJsonObject itemLogin(const QString& username, bool protectedItem = false)
{
    QJsonArray meta;
    if (protectedItem) {
        meta.append(QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } });
    }
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
        { "usages",
            QJsonArray { QJsonObject {
                { "type", "credWeb" }, { "url", QStringLiteral("https://%1.example.com").arg(username) } } } },
        { "meta", meta } };
}

// Whether the stored item lists Ann among those who marked it.
bool storedFavourite(const QJsonObject& payload)
{
    for (const QJsonValue& entry : payload.value(u"meta").toArray()) {
        if (entry.toObject().value(u"type").toString() == u"favorite") {
            const QJsonArray by = entry.toObject().value(u"data").toObject().value(u"favoritedBy").toArray();
            return by.contains(ItemAnn.uuidString());
        }
    }
    return false;
}

} // namespace

// The main window's detail model of one of Ann's items, against the fake web service through her
// real vault session.
class TestItemDetailViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    int m_banners = 0;
    ObservationToken m_bannerToken;

    std::shared_ptr<VaultObject> loaded(const VaultObjectId& credId)
    {
        const auto objects = await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        for (const auto& object : objects) {
            if (object->credId() == credId) {
                return object;
            }
        }
        return nullptr;
    }

    std::unique_ptr<DetailModel> modelOf(const std::shared_ptr<VaultObject>& object)
    {
        DetailModel::Services services;
        services.notifications = &m_vault->notifications();
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"detail"_qs);
        services.makeBiometric = [] { return nullptr; };
        services.eventClient = m_vault->client();
        return std::make_unique<DetailModel>(object, m_ann, services);
    }

    // An item Bob owns and shares with Ann with `permission`.
    VaultObjectId sharedByBob(const QString& username, Permission permission)
    {
        const VaultObjectId credId = m_vault->vault().addItem(ItemBob, itemLogin(username));
        m_vault->vault().shareItem(credId, ItemAnn, permission.rawValue());
        return credId;
    }

    void post(QStringView name, QObject* object) { m_vault->notifications().post(name.toString(), object); }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(ItemAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->vault().addAccount(ItemBob, u"bob@example.com"_qs, u"Bob"_qs, 2);
        m_banners = 0;
        m_bannerToken = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification&) { ++m_banners; });
    }

    void cleanup()
    {
        m_bannerToken.cancel();
        m_ann.reset();
        m_vault.reset();
    }

    void aCommandReachesOnlyTheModelOfThatVeryItem_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("raised");
        const QStringList names { commands::editPassword.toString(), commands::sharePassword.toString(),
            commands::deletePassword.toString() };
        for (const QString& name : names) {
            const QByteArray row = name.section(u'.', -1).toUtf8();
            QTest::addRow("%s, this item", row.constData()) << name << u"this"_qs << true;
            QTest::addRow("%s, another item", row.constData()) << name << u"other"_qs << false;
            QTest::addRow("%s, no item", row.constData()) << name << u"none"_qs << false;
            QTest::addRow("%s, the same id reloaded", row.constData()) << name << u"reloaded"_qs << false;
        }
    }

    void aCommandReachesOnlyTheModelOfThatVeryItem()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(bool, raised);
        const VaultObjectId mine = m_vault->vault().addItem(ItemAnn, itemLogin(u"ann"_qs));
        const VaultObjectId other = m_vault->vault().addItem(ItemAnn, itemLogin(u"amy"_qs));
        const auto object = loaded(mine);
        const auto otherObject = loaded(other);
        auto model = modelOf(object);
        // A full reload gives the same id a new object: that object has a pane (and model) of its own.
        const auto reloaded = loaded(mine);
        QObject* sent = target == u"this" ? object.get()
            : target == u"other"          ? otherObject.get()
            : target == u"reloaded"       ? reloaded.get()
                                          : nullptr;
        post(command, sent);
        QCoreApplication::processEvents();
        const bool any = model->editingPassword() || model->sharingPassword() || model->removingPassword();
        QCOMPARE(any, raised);
        QCOMPARE(model->editingPassword(), raised && command == commands::editPassword);
        QCOMPARE(model->sharingPassword(), raised && command == commands::sharePassword);
        QCOMPARE(model->removingPassword(), raised && command == commands::deletePassword);
    }

    // Edit, share and delete of a protected item wait on the gate's PIN request (the window's prompt
    // answers it: TestWindowPinPrompt); the favourite never asks.
    void editShareAndDeleteWaitOnTheGateTheFavouriteDoesNot()
    {
        const auto object = loaded(m_vault->vault().addItem(ItemAnn, itemLogin(u"ann"_qs, true)));
        auto model = modelOf(object);
        for (QStringView command : { commands::editPassword, commands::sharePassword, commands::deletePassword }) {
            model->twoFactor().setCheckingTwoFactor(false);
            post(command, object.get());
            QCoreApplication::processEvents();
            QVERIFY(model->twoFactor().checkingTwoFactor());
        }
        QVERIFY(!model->editingPassword());
        QVERIFY(!model->sharingPassword());
        QVERIFY(!model->removingPassword());

        model->twoFactor().setCheckingTwoFactor(false);
        post(commands::toggleFavorite, object.get());
        QCoreApplication::processEvents();
        QVERIFY(!model->twoFactor().checkingTwoFactor());
        QVERIFY(object->isFavorited());
        QTRY_VERIFY(!model->isTogglingFavorite());
    }

    void editAndShareAreIgnoredWithoutTheRight_data()
    {
        QTest::addColumn<quint32>("permission");
        QTest::addColumn<bool>("edits");
        QTest::addColumn<bool>("shares");
        QTest::newRow("use and view") << Permission { Permission::use, Permission::view }.rawValue() << false << false;
        QTest::newRow("edit") << Permission { Permission::use, Permission::view, Permission::edit }.rawValue() << true
                              << false;
        QTest::newRow("edit and share")
            << Permission { Permission::use, Permission::view, Permission::edit, Permission::share }.rawValue() << true
            << true;
    }

    void editAndShareAreIgnoredWithoutTheRight()
    {
        QFETCH(quint32, permission);
        QFETCH(bool, edits);
        QFETCH(bool, shares);
        const auto object = loaded(sharedByBob(u"bob"_qs, Permission(permission)));
        QVERIFY(object);
        auto model = modelOf(object);
        post(commands::editPassword, object.get());
        post(commands::sharePassword, object.get());
        QCoreApplication::processEvents();
        QCOMPARE(model->editingPassword(), edits);
        QCOMPARE(model->sharingPassword(), shares);
    }

    void theFavouriteIsSavedOnceAtATime()
    {
        const VaultObjectId credId = m_vault->vault().addItem(ItemAnn, itemLogin(u"ann"_qs));
        const auto object = loaded(credId);
        auto model = modelOf(object);
        model->toggleFavorite();
        QVERIFY(object->isFavorited());
        QVERIFY(model->isTogglingFavorite());
        // A second press (star or shortcut) while the save runs is ignored.
        model->toggleFavorite();
        post(commands::toggleFavorite, object.get());
        QCoreApplication::processEvents();
        QVERIFY(object->isFavorited());
        QTRY_VERIFY(!model->isTogglingFavorite());
        QCOMPARE(m_vault->requestsTo(u"update-vault-object"_qs), 1);
        QVERIFY(storedFavourite(*m_vault->vault().payload(credId, ItemAnn)));
    }

    void aFailedFavouriteSaveRestoresTheMarkAndShowsABanner()
    {
        const auto object = loaded(m_vault->vault().addItem(ItemAnn, itemLogin(u"qx7holder"_qs)));
        auto model = modelOf(object);
        m_vault->vault().failNext(u"update-vault-object"_qs, test::FakeVault::InvalidRequest);
        QSignalSpy toggling(model.get(), &DetailModel::isTogglingFavoriteChanged);
        model->toggleFavorite();
        QVERIFY(object->isFavorited());
        QTRY_COMPARE(toggling.size(), 2);
        QVERIFY(!object->isFavorited());
        QTRY_COMPARE(m_banners, 1);
        const QStringList lines = test::logLines(u"Generic", LogLevel::Error);
        QVERIFY(!lines.filter(u"Failed to toggle favorite of "_qs).isEmpty());
        // The item's description names its username: private.
        QVERIFY2(lines.filter(u"qx7holder"_qs).isEmpty(), qPrintable(lines.join(u'\n')));
    }

    void anOwnItemIsDeletedAndReported()
    {
        const VaultObjectId credId = m_vault->vault().addItem(ItemAnn, itemLogin(u"ann"_qs));
        auto model = modelOf(loaded(credId));
        await(model->deletePassword());
        QVERIFY(!m_vault->vault().itemIds(ItemAnn).contains(credId));
        QCOMPARE(m_vault->requestsTo(u"delete-vault-object"_qs), 1);
        QCOMPARE(m_vault->requestsTo(u"drop-vault-object"_qs), 0);
        const auto reports = m_vault->service().requestsTo(u"/api/log-event"_qs);
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.constFirst().body.contains("password_deletion"));
        QVERIFY(!model->isDeleting());
    }

    void aSharedItemHasItsShareRemovedAndNothingReported()
    {
        const VaultObjectId credId = sharedByBob(u"bob"_qs, Permission { Permission::use, Permission::view });
        auto model = modelOf(loaded(credId));
        const qsizetype reportsBefore = test::requestsMade(u"log-event");
        await(model->deletePassword());
        QCOMPARE(m_vault->requestsTo(u"drop-vault-object"_qs), 1);
        QCOMPARE(m_vault->requestsTo(u"delete-vault-object"_qs), 0);
        QVERIFY(m_vault->vault().itemIds(ItemBob).contains(credId));
        // A report begun on the side would show in the client's log once the queue has moved on.
        QVERIFY(test::drained(this, 3));
        QCOMPARE(test::requestsMade(u"log-event"), reportsBefore);
        QCOMPARE(m_vault->service().requestsTo(u"/api/log-event"_qs).size(), 0);
    }

    void aFailedDeleteIsLoggedThrownAndKeepsTheItem_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("line");
        QTest::newRow("own item") << false << u"delete-vault-object"_qs << u"Failed to delete vault object "_qs;
        QTest::newRow("shared item") << true << u"drop-vault-object"_qs << u"Failed to remove share password "_qs;
    }

    void aFailedDeleteIsLoggedThrownAndKeepsTheItem()
    {
        QFETCH(bool, shared);
        QFETCH(QString, endpoint);
        QFETCH(QString, line);
        const VaultObjectId credId = shared ? sharedByBob(u"bob"_qs, Permission { Permission::use, Permission::view })
                                            : m_vault->vault().addItem(ItemAnn, itemLogin(u"ann"_qs));
        auto model = modelOf(loaded(credId));
        m_vault->vault().failNext(endpoint, test::FakeVault::InvalidRequest);
        const qsizetype reportsBefore = test::requestsMade(u"log-event");
        QVERIFY_THROWS_EXCEPTION(std::exception, await(model->deletePassword()));
        QVERIFY(m_vault->vault().itemIds(ItemAnn).contains(credId));
        QVERIFY(m_vault->managerOf(*m_ann)->vaultObjectStore()->vaultObject(credId) != nullptr);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error).filter(line).size(), 1);
        QVERIFY(test::drained(this, 3));
        QCOMPARE(test::requestsMade(u"log-event"), reportsBefore);
        QCOMPARE(m_vault->service().requestsTo(u"/api/log-event"_qs).size(), 0);
        QVERIFY(!model->isDeleting());
    }

    void usersAreReloadedOnlyForThisUserNamingThisItem_data()
    {
        QTest::addColumn<bool>("fromAnn");
        QTest::addColumn<bool>("namesItem");
        QTest::addColumn<int>("reloads");
        QTest::newRow("Ann, this item") << true << true << 1;
        QTest::newRow("Ann, another item") << true << false << 0;
        QTest::newRow("another user, this item") << false << true << 0;
    }

    void usersAreReloadedOnlyForThisUserNamingThisItem()
    {
        QFETCH(bool, fromAnn);
        QFETCH(bool, namesItem);
        QFETCH(int, reloads);
        const VaultObjectId credId = m_vault->vault().addItem(ItemAnn, itemLogin(u"ann"_qs));
        const auto object = loaded(credId);
        auto model = modelOf(object);
        m_vault->vault().shareItem(credId, ItemBob, Permission { Permission::use, Permission::view }.rawValue());
        const QString key = namesItem ? credId.uuidString() : QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto otherUser = User::make(u"bob@example.com"_qs, u"Bob"_qs, ItemBob, {});
        m_vault->notifications().post(VaultSessionNotifications::updateVaultObjectUsers.toString(),
            fromAnn ? static_cast<QObject*>(m_ann.get()) : otherUser.get(), { { key, QVariant() } });
        if (reloads > 0) {
            QTRY_COMPARE(object->sharedWith().size(), 1);
        } else {
            // The client logs each request as it makes it: once the post has been delivered, no line
            // means the users were not asked for.
            QVERIFY(test::settled(m_vault->notifications()));
            QVERIFY(test::logLines(QMLogger::network().category(), LogLevel::Info)
                        .filter(QStringLiteral("get-vault-object-users"))
                        .isEmpty());
            QCOMPARE(object->sharedWith().size(), 0);
        }
        QCOMPARE(m_vault->requestsTo(u"get-vault-object-users"_qs), reloads);
    }

    void aFailedUsersReloadIsOnlyLogged()
    {
        const auto object = loaded(m_vault->vault().addItem(ItemAnn, itemLogin(u"ann"_qs)));
        auto model = modelOf(object);
        m_vault->vault().failNext(u"get-vault-object-users"_qs, test::FakeVault::InvalidRequest);
        await(model->getVaultUsers());
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error).filter(u"Failed to get vault users for "_qs).size(), 1);
        QCOMPARE(m_banners, 0);
    }
};

QTEST_MAIN(TestItemDetailViewModel)
#include "TestItemDetailViewModel.moc"
