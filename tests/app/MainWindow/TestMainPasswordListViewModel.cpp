#include <QSignalSpy>
#include <QTest>

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/MainWindow/RestoreVaultAccessError.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "tests/support/MainWindowMetaTypes.h"
#include "core/Foundation/VaultObjectIdBox.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/SetupError.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RsaTestKeyPair.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/StoreListSource.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using ListModel = MainPasswordListViewModel;
using Objects = PasswordListViewModel::Objects;
using Permission = VaultUser::PermissionOptions;
using Selection = MainWindowLayout::Selection;
using quillmar::test::await;

Q_DECLARE_METATYPE(VaultObjectSorter::FilterOption)
Q_DECLARE_METATYPE(std::optional<SidebarItem>)
Q_DECLARE_METATYPE(PasswordListViewModel::State)

namespace {

const SerialNumber BlueSerial = *SerialNumber::fromString(QStringLiteral("B1:00:00:00:00:01"));
const QByteArray BlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

UserId listHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

std::shared_ptr<VaultObject> item(const QString& title, bool favourite = false, bool shared = false)
{
    auto object = VaultObject::make(listHolder(), u"user"_qs, u"pw"_qs);
    object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
    if (favourite) {
        object->toggleFavorite();
    }
    if (shared) {
        object->setUsers({ VaultUser(listHolder(), u"ann@example.com"_qs, u"Ann"_qs, Permission(4)) });
    }
    return object;
}

QStringList titlesOf(const Objects& objects)
{
    QStringList titles;
    for (const auto& object : objects) {
        titles.append(object->title());
    }
    return titles;
}

} // namespace

// The main list model: how the sidebar narrows the list, the selection commands, the selected
// item's lookups, and opening the vault again after a password confirmation.
class TestMainPasswordListViewModel : public QObject {
    Q_OBJECT

    std::shared_ptr<User> m_user;
    std::shared_ptr<test::StoreListSource> m_source;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::unique_ptr<test::FakeWebService> m_web;
    std::unique_ptr<test::FakeKeyService> m_keys;
    std::unique_ptr<test::ManualClock> m_clock;
    ListModel::Services m_services;

    std::unique_ptr<ListModel> makeModel() { return std::make_unique<ListModel>(m_user, m_services); }

    std::shared_ptr<VaultObjectStore> storeOf(const Objects& objects)
    {
        return std::make_shared<VaultObjectStore>(objects, listHolder(), m_cache);
    }

    // The model's user as the fake web service knows it, with a vault and the key "Blue".
    test::FakeKeyService::VaultedSeed seedVault()
    {
        const test::FakeKeyService::VaultedSeed seed = m_keys->seedVaultedAccount();
        m_keys->addKey(seed.login.userId, BlueSerial.text(), BlueKey, *m_services.localLockId->value(), u"Blue"_qs);
        m_user = User::make(seed.login.email, seed.login.name, seed.login.userId, {});
        m_services.userStore->addUser(m_user);
        m_web->clearRequests();
        return seed;
    }

    QStringList endpoints() const
    {
        QStringList names;
        for (const auto& request : m_web->requests()) {
            names.append(request.path.mid(5));
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, listHolder(), {});
        m_source = std::make_shared<test::StoreListSource>();
        m_center = std::make_unique<NotificationCenter>();
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_cache = std::make_shared<VaultObjectCache>(m_keychain);
        m_web = std::make_unique<test::FakeWebService>();
        m_keys = std::make_unique<test::FakeKeyService>(*m_web);
        m_clock = std::make_unique<test::ManualClock>();
        m_services = {};
        m_services.list.source = m_source;
        m_services.list.notifications = m_center.get();
        m_services.list.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        m_services.list.timeZone = QTimeZone::utc();
        m_services.vaultWeb = std::make_shared<VaultWebClient>(m_web->makeClient());
        m_services.cachedKeys = std::make_shared<CachedKeyStore>(m_keychain);
        m_services.localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_services.userStore = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_services.vaultKeys = std::make_shared<VaultKeyService>(m_services.vaultWeb,
            std::make_shared<SetupWebClient>(m_web->makeClient()), m_services.cachedKeys, m_services.localLockId,
            *m_clock, &test::fixtureKeyPair);
    }

    void cleanup()
    {
        m_services = {};
        m_keys.reset();
        m_web.reset();
    }

    void aNewModelShowsAllPasswordsCollapsedUntilItemsLoad()
    {
        auto model = makeModel();
        QVERIFY(model->sidebarSelection());
        QCOMPARE(model->sidebarSelection()->kind(), SidebarItem::Kind::allItems);
        QCOMPARE(model->sidebarSelection()->title(), u"All Passwords"_qs);
        QVERIFY(!model->selectedObjectId());
        QVERIFY(model->isListColumnCollapsed());
        model->setState(PasswordListViewModel::Loaded { {} });
        QVERIFY(model->isListColumnCollapsed());
        model->setState(PasswordListViewModel::Loaded { { item(u"a"_qs) } });
        QVERIFY(!model->isListColumnCollapsed());
        model->setSidebarSelection(std::nullopt);
        QVERIFY(model->isListColumnCollapsed());
    }

    void theSidebarNarrowsAfterTheFilter_data()
    {
        QTest::addColumn<SidebarTileKind>("sidebar");
        QTest::addColumn<VaultObjectSorter::FilterOption>("filter");
        QTest::addColumn<QStringList>("titles");
        using F = VaultObjectSorter::FilterOption;
        QTest::newRow("all") << SidebarTileKind::allItems << F::all << QStringList { "fav", "both", "shared", "plain" };
        QTest::newRow("favourites") << SidebarTileKind::favorites << F::all << QStringList { "fav", "both" };
        QTest::newRow("shared") << SidebarTileKind::shared << F::all << QStringList { "both", "shared" };
        QTest::newRow("shared among favourites") << SidebarTileKind::shared << F::favorites << QStringList { "both" };
        for (const SidebarTileKind kind : { SidebarTileKind::home, SidebarTileKind::frequentlyUsed,
                 SidebarTileKind::recentlyUsed, SidebarTileKind::recentlyCreated, SidebarTileKind::recentlyUpdated }) {
            QTest::addRow("%s does not narrow", qPrintable(enumText(kind)))
                << kind << F::all << QStringList { "fav", "both", "shared", "plain" };
        }
    }
    void theSidebarNarrowsAfterTheFilter()
    {
        QFETCH(SidebarTileKind, sidebar);
        QFETCH(VaultObjectSorter::FilterOption, filter);
        QFETCH(QStringList, titles);
        auto model = makeModel();
        model->setState(PasswordListViewModel::Loaded { { item(u"fav"_qs, true), item(u"both"_qs, true, true),
            item(u"shared"_qs, false, true), item(u"plain"_qs) } });
        model->setFilterOption(filter);
        model->setSidebarSelection(MainPasswordListViewModel::listEntry(sidebar));
        QCOMPARE(titlesOf(model->vaultObjects()), titles);
        QCOMPARE(titlesOf(model->filteredObjects()), titles);
    }

    // The detail shows the selected item exactly while the list lists it: the sidebar and the search
    // text decide, and the search looks at the item as it is now (renamed after an earlier search).
    void theShownItemIsTheSelectedOneWhileListed_data()
    {
        QTest::addColumn<SidebarTileKind>("sidebar");
        QTest::addColumn<QString>("renamedTo");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("shown");
        QTest::newRow("all items") << SidebarTileKind::allItems << QString() << QString() << true;
        QTest::newRow("a search that finds it") << SidebarTileKind::allItems << QString() << u"HOSE"_qs << true;
        QTest::newRow("a search that leaves it out") << SidebarTileKind::allItems << QString() << u"oth"_qs << false;
        QTest::newRow("favourites without it") << SidebarTileKind::favorites << QString() << QString() << false;
        QTest::newRow("favourites and a search") << SidebarTileKind::favorites << QString() << u"chos"_qs << false;
        QTest::newRow("renamed into the search") << SidebarTileKind::allItems << u"newname"_qs << u"newn"_qs << true;
        QTest::newRow("renamed away from the search")
            << SidebarTileKind::allItems << u"newname"_qs << u"chos"_qs << false;
    }
    void theShownItemIsTheSelectedOneWhileListed()
    {
        QFETCH(SidebarTileKind, sidebar);
        QFETCH(QString, renamedTo);
        QFETCH(QString, search);
        QFETCH(bool, shown);
        const auto chosen = item(u"chosen"_qs);
        m_source->store = storeOf({ item(u"other"_qs, true), chosen });
        auto model = makeModel();
        model->setSelectedObjectId(chosen->credId());
        model->setSearchText(u"o"_qs);
        QCOMPARE(model->shownObject(), chosen);
        if (!renamedTo.isEmpty()) {
            chosen->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, renamedTo)) });
        }
        model->setSidebarSelection(MainPasswordListViewModel::listEntry(sidebar));
        model->setSearchText(search);
        QCOMPARE(model->shownObject(), shown ? chosen : nullptr);
        QCOMPARE(model->filteredObjects().contains(chosen), shown);
    }

    // While searching the favourites, an item whose star the service took away leaves the list; one
    // starred joins it, as the list's rows read it while the change is announced.
    void aStarChangedWhileSearchingTheFavourites()
    {
        const auto kept = item(u"fav kept"_qs, true);
        const auto unstarred = item(u"fav gone"_qs, true);
        const auto starred = item(u"fav new"_qs);
        m_source->store = storeOf({ kept, unstarred, starred });
        auto model = makeModel();
        model->setSidebarSelection(MainPasswordListViewModel::listEntry(SidebarTileKind::favorites));
        model->setSearchText(u"fav"_qs);
        QCOMPARE(titlesOf(model->filteredObjects()), (QStringList { u"fav gone"_qs, u"fav kept"_qs }));
        QStringList listed;
        connect(model.get(), &PasswordListViewModel::stateChanged, this,
            [&] { listed = titlesOf(model->filteredObjects()); });
        const auto saved = [&](const std::shared_ptr<VaultObject>& object) {
            object->toggleFavorite();
            m_source->store->addVaultObjects({ object });
            m_center->post(u"updateVaultObjects"_qs, m_user.get(),
                { { u"credIds"_qs, QVariant::fromValue(QList<VaultObjectId> { object->credId() }) } });
            QCoreApplication::sendPostedEvents();
        };
        saved(unstarred);
        QCOMPARE(listed, QStringList { u"fav kept"_qs });
        saved(starred);
        QCOMPARE(listed, (QStringList { u"fav kept"_qs, u"fav new"_qs }));
    }

    void aKeyOrLockSelectionCollapsesTheListAndDoesNotNarrow()
    {
        auto fob = std::make_shared<Fob>(
            u"Blue"_qs, listHolder(), BlueSerial, EncryptionKey(AESKey(BlueKey)), 0.0, FirmwareVersion(731));
        auto model = makeModel();
        model->setState(PasswordListViewModel::Loaded { { item(u"a"_qs, true), item(u"b"_qs) } });
        model->setSidebarSelection(SidebarItem::forKey(fob, fob->name()));
        QCOMPARE(model->selection(), Selection(SidebarItem::Kind::key));
        QVERIFY(model->isListColumnCollapsed());
        QCOMPARE(model->vaultObjects().size(), 2);
    }

    void selectionCommandsMoveTheSidebarAndTheItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("object"); // 0 none, 1 the item's id, 2 the key, 3 an unrelated object
        QTest::addColumn<Selection>("sidebar");
        QTest::addColumn<bool>("itemSelected");
        QTest::addColumn<bool>("itemKept");

        // Each row starts on the key "Blue" with the item selected.
        QTest::newRow("selectPassword with an id")
            << "com.quillmar.selectPassword" << 1 << Selection(SidebarItem::Kind::allItems) << true << true;
        QTest::newRow("selectPassword without an id")
            << "com.quillmar.selectPassword" << 0 << Selection(SidebarItem::Kind::allItems) << false << false;
        QTest::newRow("selectPassword with another object")
            << "com.quillmar.selectPassword" << 3 << Selection(SidebarItem::Kind::key) << true << true;
        QTest::newRow("selectKey with the key")
            << "com.quillmar.selectKey" << 2 << Selection(SidebarItem::Kind::key) << true << true;
        QTest::newRow("selectKey without a key")
            << "com.quillmar.selectKey" << 0 << Selection(SidebarItem::Kind::key) << true << true;
        QTest::newRow("selectKey with another object")
            << "com.quillmar.selectKey" << 3 << Selection(SidebarItem::Kind::key) << true << true;
        QTest::newRow("allPasswords") << "com.quillmar.allPasswords" << 0 << Selection(SidebarItem::Kind::allItems)
                                      << true << true;
        QTest::newRow("favorites keeps the selection")
            << "com.quillmar.favorites" << 0 << Selection(SidebarItem::Kind::favorites) << true << true;
        QTest::newRow("shared keeps the selection")
            << "com.quillmar.shared" << 3 << Selection(SidebarItem::Kind::shared) << true << true;
    }
    void selectionCommandsMoveTheSidebarAndTheItem()
    {
        QFETCH(QString, name);
        QFETCH(int, object);
        QFETCH(Selection, sidebar);
        QFETCH(bool, itemSelected);
        QFETCH(bool, itemKept);
        auto fob = std::make_shared<Fob>(
            u"Blue"_qs, listHolder(), BlueSerial, EncryptionKey(AESKey(BlueKey)), 0.0, FirmwareVersion(731));
        m_user->setKeys({ fob });
        const auto chosen = item(u"chosen"_qs); // not a favourite: narrowing never drops the selection
        m_source->store = storeOf({ chosen, item(u"other"_qs) });
        auto model = makeModel();
        model->setSidebarSelection(SidebarItem::forKey(fob, fob->name()));
        model->setSelectedObjectId(chosen->credId());
        QCOMPARE(model->selectedObject(), chosen);
        model->setSelectedObjectId(std::nullopt);
        if (name != u"com.quillmar.selectPassword" || object != 1) {
            model->setSelectedObjectId(chosen->credId());
        }

        QObject unrelated;
        VaultObjectIdBox box(chosen->credId());
        QObject* const objects[] = { nullptr, &box, fob.get(), &unrelated };
        QSignalSpy sidebarChanged(model.get(), &ListModel::sidebarSelectionChanged);
        m_center->post(name, objects[object]);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(model->selection(), sidebar);
        if (sidebar == Selection(SidebarItem::Kind::key)) {
            QCOMPARE(model->sidebarSelection()->title(), u"Blue"_qs);
        } else {
            QCOMPARE(model->sidebarSelection()->title(),
                enumText(sidebar == Selection(SidebarItem::Kind::allItems)   ? SidebarTileKind::allItems
                        : sidebar == Selection(SidebarItem::Kind::favorites) ? SidebarTileKind::favorites
                                                                             : SidebarTileKind::shared));
        }
        QCOMPARE(model->selectedObjectId().has_value(), itemSelected);
        QCOMPARE(model->selectedObject() == chosen, itemKept);
    }

    void theSelectedItemFollowsTheStore()
    {
        const auto first = item(u"first"_qs);
        m_source->store = storeOf({ first, item(u"other"_qs) });
        auto model = makeModel();
        model->setSelectedObjectId(first->credId());
        QCOMPARE(model->selectedObject(), first);
        QSignalSpy objectChanged(model.get(), &ListModel::selectedObjectChanged);

        // The same id again looks up again and finds the same object: the detail stays.
        model->setSelectedObjectId(first->credId());
        QCOMPARE(objectChanged.size(), 0);

        // A full reload brings another object for the same id: the detail is built anew for it.
        auto reloaded = std::make_shared<VaultObject>(
            listHolder(), first->credId(), first->users(), first->decryptedVaultRawObject(), first->aesKey());
        m_source->store = storeOf({ reloaded });
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QTRY_COMPARE(objectChanged.size(), 1);
        QCOMPARE(model->selectedObject(), reloaded);

        // Another user's reload changes nothing; a removal of the item clears it, the id stays.
        const auto other = User::make(
            u"bob@example.com"_qs, u"Bob"_qs, *UserId::fromString(u"5c4d3e2f-1a0b-4c9d-8e7f-6a5b4c3d2e11"), {});
        m_source->store->deleteObjects({ first->credId() });
        m_center->post(u"updateVaultObjects"_qs, other.get());
        QCoreApplication::processEvents();
        QCOMPARE(model->selectedObject(), reloaded);
        m_center->post(u"updateVaultObjects"_qs, m_user.get());
        QTRY_VERIFY(!model->selectedObject());
        QCOMPARE(model->selectedObjectId(), first->credId());

        // An id the store does not hold gives no object.
        model->setSelectedObjectId(VaultObjectId());
        QVERIFY(!model->selectedObject());
    }

    void restoringWithTheUsersOwnKeyPairsByLoginAndReloads()
    {
        const auto seed = seedVault();
        m_user->setSerialNumber(BlueSerial);
        m_user->setEncryptionKey(EncryptionKey(AESKey(BlueKey)));
        auto model = makeModel();
        model->setState(PasswordListViewModel::NeedLogin {});

        await(model->restoreVaultAccess(seed.login));

        QVERIFY(endpoints().contains(u"pair"_qs));
        QVERIFY(!endpoints().contains(u"initiate-pair"_qs));
        QCOMPARE(m_user->serialNumber(), BlueSerial);
        QTRY_COMPARE(m_source->reloads, 1);
        QVERIFY(!m_services.cachedKeys->cachedKeyData(seed.login.userId));
    }

    void restoringWithCachedKeyDataAddsThisComputerAsAKey()
    {
        const auto seed = seedVault();
        m_services.cachedKeys->saveCachedKeyData(
            { m_keys->seededKek(seed.login.userId), BlueSerial, seed.login.userId });
        auto model = makeModel();
        model->setState(PasswordListViewModel::NeedLogin {});

        await(model->restoreVaultAccess(seed.login));

        QCOMPARE(endpoints().first(), u"get-vault-public-key"_qs);
        QVERIFY(endpoints().contains(u"pair"_qs));
        // The computer key: the cached key's serial with a new pairing key, saved with the user.
        QCOMPARE(m_user->serialNumber(), BlueSerial);
        QVERIFY(m_user->encryptionKey());
        UserStore reread(m_keychain, UserEnvironment {});
        QCOMPARE(reread.getUser(seed.login.userId)->serialNumber(), BlueSerial);
        QVERIFY(reread.getUser(seed.login.userId)->encryptionKey());
        QTRY_COMPARE(m_source->reloads, 1);
    }

    void restoringWithoutKeyDataFailsVisiblyAndKeepsTheState()
    {
        const auto seed = seedVault();
        auto model = makeModel();
        model->setState(PasswordListViewModel::NeedLogin {});

        const auto code
            = test::thrownCode<RestoreVaultAccessError>([&] { await(model->restoreVaultAccess(seed.login)); });

        QCOMPARE(code, RestoreVaultAccessErrorCode::noCachedKeyData);
        QVERIFY(std::holds_alternative<PasswordListViewModel::NeedLogin>(model->state()));
        QVERIFY(endpoints().isEmpty());
        QCOMPARE(m_source->reloads, 0);
    }

    void aRefusedPairingReachesTheCallerAndKeepsTheState()
    {
        const auto seed = seedVault();
        m_user->setSerialNumber(BlueSerial);
        m_user->setEncryptionKey(EncryptionKey(AESKey(BlueKey)));
        m_keys->failNext(u"pair"_qs, test::FakeKeyService::UserNotLoggedIn);
        auto model = makeModel();
        model->setState(PasswordListViewModel::NeedLogin {});

        const auto code = test::thrownCode<SetupError>([&] { await(model->restoreVaultAccess(seed.login)); });

        QCOMPARE(code, SetupErrorCode::userNotLoggedIn);
        QVERIFY(std::holds_alternative<PasswordListViewModel::NeedLogin>(model->state()));
        QCOMPARE(m_source->reloads, 0);
    }
};

QTEST_GUILESS_MAIN(TestMainPasswordListViewModel)
#include "TestMainPasswordListViewModel.moc"
