#include <QTest>

#include <QSignalSpy>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/URLError.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/LogLines.h"
#include "tests/support/SettledCenter.h"

#include <qcoro/qcorosignal.h>

using namespace quillmar;
using ListViewModel = PasswordListViewModel;
using Objects = PasswordListViewModel::Objects;
using Permission = VaultUser::PermissionOptions;

Q_DECLARE_METATYPE(ListViewModel::MoveDirection)
Q_DECLARE_METATYPE(VaultObjectSorter::FilterOption)
Q_DECLARE_METATYPE(AppContext::State)
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Lets a test decide when a load finishes.
class ListGate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The list's view of a vault session, scripted: what the store holds, what a load answers and
// whether it waits for a gate.
class ScriptedListSource : public PasswordListSource {
public:
    std::shared_ptr<VaultObjectStore> store;
    int fetches = 0;
    int reloads = 0;

    struct Answer {
        Objects objects;
        std::exception_ptr failure;
        ListGate* gate = nullptr;
    };
    QList<Answer> answers;

    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return store; }
    QCoro::Task<Objects> getAllVaultObjects() override
    {
        ++fetches;
        return answer();
    }
    QCoro::Task<Objects> reloadAllVaultObject() override
    {
        ++reloads;
        return answer();
    }

private:
    QCoro::Task<Objects> answer()
    {
        const Answer next = answers.isEmpty() ? Answer {} : answers.takeFirst();
        if (next.gate) {
            co_await qCoro(next.gate, &ListGate::opened);
        }
        if (next.failure) {
            std::rethrow_exception(next.failure);
        }
        co_return next.objects;
    }
};

UserId listHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

std::shared_ptr<VaultObject> titled(const QString& title, const QString& username = u"user"_qs)
{
    auto object = VaultObject::make(listHolder(), username, u"pw"_qs);
    object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
    return object;
}

std::shared_ptr<VaultObject> website(const QString& url, const QString& navigateUrl = {})
{
    auto object = VaultObject::make(listHolder(), u"user"_qs, u"pw"_qs);
    object->setUsages({ VaultUsage(CredWeb(url, navigateUrl)) });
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

Objects loadedObjects(const ListViewModel& model)
{
    const auto* loaded = std::get_if<ListViewModel::Loaded>(&model.state());
    return loaded ? loaded->objects : Objects {};
}

} // namespace

class TestPasswordListViewModel : public QObject {
    Q_OBJECT

    std::shared_ptr<User> m_user;
    std::shared_ptr<ScriptedListSource> m_source;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<VaultObjectCache> m_cache;

    std::unique_ptr<ListViewModel> makeModel(AppContext::State context = AppContext::Main {})
    {
        ListViewModel::Services services;
        services.source = m_source;
        services.notifications = m_center.get();
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        services.timeZone = QTimeZone::utc();
        return std::make_unique<ListViewModel>(m_user, AppContext(std::move(context)), services);
    }

    std::shared_ptr<VaultObjectStore> storeOf(const Objects& objects)
    {
        return std::make_shared<VaultObjectStore>(objects, listHolder(), m_cache);
    }

    std::unique_ptr<ListViewModel> loadedModel(const Objects& objects, AppContext::State context = AppContext::Main {})
    {
        auto model = makeModel(std::move(context));
        model->setState(ListViewModel::Loaded { objects });
        return model;
    }

private Q_SLOTS:
    void init()
    {
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, listHolder(), {});
        m_source = std::make_shared<ScriptedListSource>();
        m_center = std::make_unique<NotificationCenter>();
        m_cache = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>());
    }

    void followsOnlyItsOwnUsersSession()
    {
        auto model = makeModel();
        QVERIFY(std::holds_alternative<ListViewModel::Loading>(model->state()));
        QCOMPARE(model->sortOption(), VaultObjectSorter::SortOption::title);
        QCOMPARE(model->filterOption(), VaultObjectSorter::FilterOption::all);
        QCOMPARE(model->searchText(), QString());

        m_source->store = storeOf({ titled(u"beta"_qs), titled(u"Alpha"_qs, u"b"_qs), titled(u"alpha"_qs, u"a"_qs) });
        const auto other = User::make(
            u"bob@example.com"_qs, u"Bob"_qs, *UserId::fromString(u"5c4d3e2f-1a0b-4c9d-8e7f-6a5b4c3d2e11"), {});
        QSignalSpy changed(model.get(), &ListViewModel::stateChanged);
        m_center->post(u"getAllVaultObjects"_qs, other.get());
        m_center->post(u"updateVaultObjects"_qs, other.get());
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(titlesOf(loadedObjects(*model)), (QStringList { u"alpha"_qs, u"Alpha"_qs, u"beta"_qs }));

        const auto added = titled(u"aardvark"_qs);
        m_source->store->addVaultObjects({ added });
        m_center->post(u"updateVaultObjects"_qs, m_user.get());
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(loadedObjects(*model).first(), added);

        // No store: an update changes nothing, a finished load says the list is loading again.
        m_source->store.reset();
        m_center->post(u"updateVaultObjects"_qs, m_user.get());
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QTRY_COMPARE(changed.size(), 3);
        QVERIFY(std::holds_alternative<ListViewModel::Loading>(model->state()));
    }

    void forcedLoadReloadsPlainLoadFetches()
    {
        auto model = makeModel();
        const auto item = titled(u"one"_qs);
        m_source->answers = { { { item }, {}, nullptr }, { { item }, {}, nullptr } };
        QSignalSpy changed(model.get(), &ListViewModel::stateChanged);
        model->getAllVaultObjects(true);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(std::make_pair(m_source->reloads, m_source->fetches), std::make_pair(1, 0));
        model->getAllVaultObjects(false);
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(std::make_pair(m_source->reloads, m_source->fetches), std::make_pair(1, 1));
        QCOMPARE(loadedObjects(*model), Objects { item });
    }

    void theLoadsOwnAnnouncementDoesNotListTheSameItemsAgain()
    {
        // As the session does: a load answers the store's list and announces it; the list it showed
        // is not sectioned again for the announcement, a newer store's list is.
        auto model = makeModel();
        m_source->store = storeOf({ titled(u"beta"_qs), titled(u"alpha"_qs) });
        m_source->answers = { { m_source->store->sortedCachedObjects(), {}, nullptr } };
        QSignalSpy changed(model.get(), &ListViewModel::stateChanged);
        model->getAllVaultObjects(false);
        QTRY_COMPARE(changed.size(), 1);
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QVERIFY(test::settled(*m_center));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(titlesOf(loadedObjects(*model)), (QStringList { u"alpha"_qs, u"beta"_qs }));

        m_source->store = storeOf({ titled(u"gamma"_qs) });
        m_center->post(u"getAllVaultObjects"_qs, m_user.get());
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(titlesOf(loadedObjects(*model)), QStringList { u"gamma"_qs });
    }

    void loadFailures_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<bool>("needsLogin");
        QTest::newRow("needLogin") << std::make_exception_ptr(
            VaultSessionManagerError(VaultSessionManagerErrorCode::needLogin))
                                   << true;
        QTest::newRow("noKey") << std::make_exception_ptr(VaultSessionManagerError(VaultSessionManagerErrorCode::noKey))
                               << true;
        QTest::newRow("network") << std::make_exception_ptr(URLError(QNetworkReply::HostNotFoundError, u"offline"_qs))
                                 << false;
    }
    void loadFailures()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(bool, needsLogin);
        LogStore::shared().clear();
        int banners = 0;
        const auto token = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [&banners](const Notification&) { ++banners; });
        auto model = makeModel();
        model->setSearchText(u"kept"_qs);
        m_source->answers = { { {}, failure, nullptr } };
        QSignalSpy changed(model.get(), &ListViewModel::stateChanged);
        model->getAllVaultObjects(false);
        QTRY_COMPARE(changed.size(), 1);
        QCoreApplication::processEvents();
        const QStringList logged = test::logLines(u"Vault", LogLevel::Error);
        const bool loggedLoginLine = !logged.filter(u"Failed to get vault objects: "_qs).isEmpty();
        if (needsLogin) {
            QVERIFY(std::holds_alternative<ListViewModel::NeedLogin>(model->state()));
            QVERIFY(loggedLoginLine);
            QCOMPARE(banners, 0);
        } else {
            QVERIFY(std::holds_alternative<ListViewModel::Failed>(model->state()));
            QVERIFY(!loggedLoginLine);
            QCOMPARE(banners, 1);
        }
        QCOMPARE(model->searchText(), u"kept"_qs);
    }

    // A result that a later writer superseded is dropped, whoever the later writer was.
    void supersededResultsAreDropped()
    {
        auto model = makeModel();
        ListGate slowGate;
        const auto stale = titled(u"stale"_qs);
        const auto fresh = titled(u"fresh"_qs);
        m_source->answers = { { { stale }, {}, &slowGate }, { { fresh }, {}, nullptr } };
        model->getAllVaultObjects(true);
        model->getAllVaultObjects(false);
        QTRY_COMPARE(loadedObjects(*model), Objects { fresh });
        slowGate.open();
        QCoreApplication::processEvents();
        QCOMPARE(loadedObjects(*model), Objects { fresh });

        // A slow failure after a notification refresh: neither its state nor its banner.
        ListGate failGate;
        m_source->answers
            = { { {}, std::make_exception_ptr(URLError(QNetworkReply::TimeoutError, u"timed out"_qs)), &failGate } };
        model->getAllVaultObjects(false);
        const auto stored = titled(u"stored"_qs);
        m_source->store = storeOf({ stored });
        m_center->post(u"updateVaultObjects"_qs, m_user.get());
        QTRY_COMPARE(loadedObjects(*model), Objects { stored });
        failGate.open();
        QCoreApplication::processEvents();
        QCOMPARE(loadedObjects(*model), Objects { stored });

        // A direct write of the state supersedes too.
        ListGate loginGate;
        m_source->answers = { { {},
            std::make_exception_ptr(VaultSessionManagerError(VaultSessionManagerErrorCode::needLogin)), &loginGate } };
        model->getAllVaultObjects(false);
        model->setState(ListViewModel::Loaded { { fresh } });
        loginGate.open();
        QCoreApplication::processEvents();
        QCOMPARE(loadedObjects(*model), Objects { fresh });
    }

    void notLoadedListsNothing()
    {
        auto model = makeModel();
        model->setState(ListViewModel::NeedLogin {});
        QVERIFY(model->vaultObjects().isEmpty());
        QVERIFY(model->filteredObjects().isEmpty());
        QVERIFY(model->sortedObjects().isEmpty());
        QCOMPARE(model->numPasswords(), 0);
    }

    void filterOptions_data()
    {
        QTest::addColumn<VaultObjectSorter::FilterOption>("option");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("all") << VaultObjectSorter::FilterOption::all
                             << QStringList { u"editor"_qs, u"owner"_qs, u"none"_qs, u"favourite"_qs };
        QTest::newRow("favorites") << VaultObjectSorter::FilterOption::favorites << QStringList { u"favourite"_qs };
        QTest::newRow("shared") << VaultObjectSorter::FilterOption::shared << QStringList { u"editor"_qs };
    }
    void filterOptions()
    {
        QFETCH(VaultObjectSorter::FilterOption, option);
        QFETCH(QStringList, kept);
        const auto someoneElse = *UserId::fromString(u"5c4d3e2f-1a0b-4c9d-8e7f-6a5b4c3d2e11");
        const auto editor = titled(u"editor"_qs);
        editor->setUsers({ VaultUser(someoneElse, u"o@x.y"_qs, u"O"_qs, Permission::owner),
            VaultUser(listHolder(), u"ann@example.com"_qs, u"Ann"_qs, Permission(4)) });
        const auto owner = titled(u"owner"_qs);
        owner->setUsers({ VaultUser(listHolder(), u"ann@example.com"_qs, u"Ann"_qs, Permission::owner) });
        const auto none = titled(u"none"_qs);
        none->setUsers({ VaultUser(someoneElse, u"o@x.y"_qs, u"O"_qs, Permission(4)) });
        const auto favourite = titled(u"favourite"_qs);
        favourite->toggleFavorite();
        auto model = loadedModel({ editor, owner, none, favourite });
        model->setFilterOption(option);
        QCOMPARE(titlesOf(model->filteredObjects()), kept);
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("single space") << u" "_qs
                                      << QStringList { u"two words"_qs, u"éclair shop"_qs, u"eclair bakery"_qs,
                                             u"spaced.example"_qs, u"nav.example"_qs };
        QTest::newRow("upper case accented") << u"ÉCLAIR"_qs << QStringList { u"éclair shop"_qs };
        QTest::newRow("decomposed accent") << u"e\u0301clair"_qs << QStringList { u"éclair shop"_qs };
        QTest::newRow("not folded") << u"eclair"_qs << QStringList { u"eclair bakery"_qs };
        QTest::newRow("username not searched") << u"secret-name"_qs << QStringList {};
        QTest::newRow("other domain while searching") << u"other"_qs << QStringList { u"other.org"_qs };
        // The end of the title and the start of its address are two texts, also for a pasted U+0000.
        QTest::newRow("across two texts")
            << QString(u"other.org"_qs + QChar(0) + u"https://other"_qs) << QStringList {};
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        // Titled by their first web usage; the space is only in a later address.
        const auto spacedUrl = website(u"https://spaced.example"_qs);
        spacedUrl->setUsages({ VaultUsage(CredWeb(u"https://spaced.example"_qs, {})),
            VaultUsage(CredWeb(u"https://b.example/a b"_qs, {})) });
        const auto spacedNavigate = website(u"https://nav.example"_qs, u"https://nav.example/a b"_qs);
        auto model = loadedModel({ titled(u"two words"_qs), titled(u"éclair shop"_qs), titled(u"eclair bakery"_qs),
                                     titled(u"plain"_qs, u"secret-name has space"_qs), spacedUrl, spacedNavigate,
                                     website(u"https://other.org"_qs), website(u"https://example.com"_qs) },
            AppContext::Autofill { { u"example.com"_qs } });
        model->setSearchText(search);
        QCOMPARE(titlesOf(model->filteredObjects()), found);
        QCOMPARE(model->numPasswords(), found.size());
        QCOMPARE(model->passwordForLabel(), std::nullopt);
    }

    void searchFollowsAnItemsChange()
    {
        const auto item = titled(u"before"_qs);
        auto model = loadedModel({ item });
        model->setSearchText(u"after"_qs);
        QVERIFY(model->filteredObjects().isEmpty());
        item->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, u"after"_qs)) });
        QCOMPARE(model->filteredObjects(), Objects { item });
    }

    // A search typed while the loaded items' search texts are still being made (right after a large
    // list appeared) answers from a part of the items at once, and then from all of them: the same
    // results as a search typed once the texts were made, also over a list the filter narrows.
    void searchDuringWarmUp_data()
    {
        QTest::addColumn<VaultObjectSorter::FilterOption>("option");
        QTest::newRow("all") << VaultObjectSorter::FilterOption::all;
        QTest::newRow("favorites") << VaultObjectSorter::FilterOption::favorites;
    }
    void searchDuringWarmUp()
    {
        QFETCH(VaultObjectSorter::FilterOption, option);
        Objects objects;
        for (int i = 0; i < 6000; ++i) {
            objects.append(titled(u"item %1"_qs.arg(i, 4, 10, QChar(u'0'))));
            if (i % 3 != 0) {
                objects.last()->toggleFavorite();
            }
        }
        // Brute force over the titles: "7" in the number, among the items the filter keeps.
        Objects expected;
        for (const auto& object : objects) {
            if (object->title().contains(u'7')
                && (option == VaultObjectSorter::FilterOption::all || object->isFavorited())) {
                expected.append(object);
            }
        }
        auto model = loadedModel(objects);
        model->setFilterOption(option);
        PasswordListAdapter rows(model.get());
        QSignalSpy whole(model.get(), &ListViewModel::searchResultsChanged);

        model->setSearchText(u"7"_qs);
        const Objects partial = model->filteredObjects();
        QVERIFY(!partial.isEmpty());
        QVERIFY(partial.size() < expected.size());
        QCOMPARE(partial, expected.first(partial.size()));
        const int partialRows = rows.rowCount();
        QVERIFY(whole.wait(10000));
        QCOMPARE(model->filteredObjects(), expected);
        QVERIFY(rows.rowCount() > partialRows);

        // Typed again once every text is made: the whole answer at once, nothing more to come.
        model->setSearchText({});
        model->setSearchText(u"7"_qs);
        QCOMPARE(model->filteredObjects(), expected);
        QCOMPARE(whole.size(), 1);
    }

    void headings_data()
    {
        QTest::addColumn<AppContext::State>("context");
        QTest::addColumn<std::optional<QString>>("heading");
        QTest::addColumn<QStringList>("listed");
        PasskeyCredentialRequestParameters request;
        request.rpId = u"login.example.com"_qs;
        PasskeyCredentialRegisterParameters registration;
        registration.rpId = u"example.com"_qs;
        QTest::newRow("autofill") << AppContext::State(AppContext::Autofill { { u"https://www.example.com/login"_qs } })
                                  << std::optional(u"Password for example.com"_qs) << QStringList { u"example.com"_qs };
        QTest::newRow("autofill without domains")
            << AppContext::State(AppContext::Autofill {}) << std::optional<QString>()
            << QStringList { u"example.com"_qs, u"other.org"_qs };
        QTest::newRow("passkey login") << AppContext::State(AppContext::PasskeyLogin { {}, request })
                                       << std::optional(u"Credential for example.com"_qs) << QStringList {};
        QTest::newRow("passkey register")
            << AppContext::State(AppContext::PasskeyRegister { registration })
            << std::optional(u"Update existing item"_qs) << QStringList { u"example.com"_qs };
        QTest::newRow("main") << AppContext::State(AppContext::Main {}) << std::optional<QString>()
                              << QStringList { u"example.com"_qs, u"other.org"_qs };
    }
    void headings()
    {
        QFETCH(AppContext::State, context);
        QFETCH(std::optional<QString>, heading);
        QFETCH(QStringList, listed);
        auto model = loadedModel({ website(u"https://example.com"_qs), website(u"https://other.org"_qs) }, context);
        QCOMPARE(model->passwordForLabel(), heading);
        QCOMPARE(titlesOf(model->filteredObjects()), listed);
    }

    void arrowKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<ListViewModel::MoveDirection>("direction");
        QTest::addColumn<QString>("to");
        QTest::newRow("up on the first wraps to the last")
            << u"apple"_qs << ListViewModel::MoveDirection::up << u"zulu"_qs;
        QTest::newRow("down on the last wraps to the first")
            << u"zulu"_qs << ListViewModel::MoveDirection::down << u"apple"_qs;
        QTest::newRow("down within a section") << u"apple"_qs << ListViewModel::MoveDirection::down << u"avocado"_qs;
        QTest::newRow("down into the next section")
            << u"avocado"_qs << ListViewModel::MoveDirection::down << u"kiwi"_qs;
        QTest::newRow("up into the previous section")
            << u"kiwi"_qs << ListViewModel::MoveDirection::up << u"avocado"_qs;
        QTest::newRow("left") << u"kiwi"_qs << ListViewModel::MoveDirection::left << QString();
        QTest::newRow("right") << u"kiwi"_qs << ListViewModel::MoveDirection::right << QString();
        QTest::newRow("unknown id") << QString() << ListViewModel::MoveDirection::down << QString();
    }
    void arrowKeys()
    {
        QFETCH(QString, from);
        QFETCH(ListViewModel::MoveDirection, direction);
        QFETCH(QString, to);
        const Objects items { titled(u"zulu"_qs), titled(u"kiwi"_qs), titled(u"avocado"_qs), titled(u"apple"_qs) };
        auto model = loadedModel(items);
        const auto idOf = [&items](const QString& title) {
            for (const auto& item : items) {
                if (item->title() == title) {
                    return item->credId();
                }
            }
            return VaultObject::make(listHolder(), u"x"_qs, u"y"_qs)->credId();
        };
        const auto moved = model->handleArrowKey(idOf(from), direction);
        if (to.isEmpty()) {
            QCOMPARE(moved, std::nullopt);
        } else {
            QCOMPARE(moved, std::optional(idOf(to)));
        }
    }

    void arrowKeysSkipEmptySections()
    {
        const auto only = titled(u"only"_qs);
        const auto first = titled(u"first"_qs);
        const auto last = titled(u"last"_qs);
        using Section = ListViewModel::Section;
        const QList<Section> sections { Section { u"A"_qs, {}, std::nullopt, 0 }, Section { u"F"_qs, { first }, {}, 0 },
            Section { u"K"_qs, {}, std::nullopt, 0 }, Section { u"L"_qs, { last }, {}, 0 },
            Section { u"Z"_qs, {}, std::nullopt, 0 } };
        QCOMPARE(ListViewModel::adjacentItem(sections, first->credId(), true), std::optional(last->credId()));
        QCOMPARE(ListViewModel::adjacentItem(sections, last->credId(), true), std::optional(first->credId()));
        QCOMPARE(ListViewModel::adjacentItem(sections, first->credId(), false), std::optional(last->credId()));
        const QList<Section> single { Section { u"A"_qs, {}, std::nullopt, 0 }, Section { u"O"_qs, { only }, {}, 0 } };
        QCOMPARE(ListViewModel::adjacentItem(single, only->credId(), true), std::optional(only->credId()));
        QCOMPARE(ListViewModel::adjacentItem(single, only->credId(), false), std::optional(only->credId()));
        const QList<Section> empty { Section { u"A"_qs, {}, std::nullopt, 0 } };
        QCOMPARE(ListViewModel::adjacentItem(empty, only->credId(), true), std::nullopt);
    }

    void arrowKeysFollowTheSortOption()
    {
        const auto old = titled(u"aaa"_qs);
        old->setMeta({ VaultMeta(VaultMeta::CreatedAt(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()))) });
        const auto recent = titled(u"zzz"_qs);
        recent->setMeta(
            { VaultMeta(VaultMeta::CreatedAt(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()))) });
        auto model = loadedModel({ old, recent });
        QCOMPARE(
            model->handleArrowKey(old->credId(), ListViewModel::MoveDirection::down), std::optional(recent->credId()));
        model->setSortOption(VaultObjectSorter::SortOption::created);
        QCOMPARE(model->sortedObjects().first().objects, Objects { recent });
        QCOMPARE(
            model->handleArrowKey(recent->credId(), ListViewModel::MoveDirection::down), std::optional(old->credId()));
    }
};

QTEST_GUILESS_MAIN(TestPasswordListViewModel)
#include "TestPasswordListViewModel.moc"
