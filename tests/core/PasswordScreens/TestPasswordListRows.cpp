#include <QTest>

#include <QCoreApplication>
#include <QSignalSpy>

#include "core/Account/User.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListRows.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;
using ListRows = PasswordListRows;
using ListRowKind = PasswordListRows::Kind;
using Objects = QList<std::shared_ptr<VaultObject>>;

namespace {

UserId rowsHolder()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

std::shared_ptr<VaultObject> rowItem(const QString& title)
{
    auto object = VaultObject::make(rowsHolder(), u"user"_qs, u"pw"_qs);
    object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
    return object;
}

// Each row as "<kind>:<text or title>:<separator>", so a table states the whole run at a glance.
QStringList described(const QList<ListRows::Row>& rows)
{
    QStringList lines;
    for (const ListRows::Row& row : rows) {
        static const char* const kinds[] = { "heading", "header", "item", "count" };
        const QString text = row.object ? row.object->title() : row.text;
        lines.append(
            QString::fromLatin1(kinds[int(row.kind)]) + u':' + text + u':' + QString::number(row.separatorOffset));
    }
    return lines;
}

// A session as far as the list sees it: the store it holds, if any.
class StoreSource : public PasswordListSource {
public:
    std::shared_ptr<VaultObjectStore> store;

    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return store; }
    QCoro::Task<Objects> getAllVaultObjects() override { co_return Objects {}; }
    QCoro::Task<Objects> reloadAllVaultObject() override { co_return Objects {}; }
};

// What the adapter told its view, one line a signal: "reset", "insert 3-3", "remove 0-4", "change 2-2".
class ViewLog : public QObject {
public:
    QStringList lines;

    explicit ViewLog(QAbstractItemModel* model)
    {
        const auto range = [](const QString& what, int first, int last) -> QString {
            return what + u' ' + QString::number(first) + u'-' + QString::number(last);
        };
        connect(model, &QAbstractItemModel::modelReset, this, [this] { lines.append(u"reset"_qs); });
        connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, range](const QModelIndex&, int first, int last) { lines.append(range(u"insert"_qs, first, last)); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this, range](const QModelIndex&, int first, int last) { lines.append(range(u"remove"_qs, first, last)); });
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this, range](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                lines.append(range(u"change"_qs, topLeft.row(), bottomRight.row()));
            });
    }
};

} // namespace

class TestPasswordListRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("withHeading");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sections") << QStringList { u"bravo"_qs, u"alpha"_qs, u"apple"_qs } << false
                                  << QStringList { u"header:A:-1"_qs, u"item:alpha:48"_qs, u"item:apple:0"_qs,
                                         u"header:B:-1"_qs, u"item:bravo:0"_qs, u"count:3 items:-1"_qs };
        QTest::newRow("one item") << QStringList { u"kilo"_qs } << false
                                  << QStringList { u"header:K:-1"_qs, u"item:kilo:0"_qs, u"count:1 item:-1"_qs };
        QTest::newRow("nothing") << QStringList {} << false << QStringList { u"count:0 items:-1"_qs };
        QTest::newRow("flat run under a heading")
            << QStringList { u"bravo"_qs, u"alpha"_qs } << true
            << QStringList { u"heading:Password for example.com:-1"_qs, u"item:bravo:-1"_qs, u"item:alpha:-1"_qs,
                   u"count:2 items:-1"_qs };
        QTest::newRow("heading over nothing")
            << QStringList {} << true
            << QStringList { u"heading:Password for example.com:-1"_qs, u"count:0 items:-1"_qs };
    }
    void rows()
    {
        QFETCH(QStringList, titles);
        QFETCH(bool, withHeading);
        QFETCH(QStringList, expected);
        Objects objects;
        for (const QString& title : titles) {
            objects.append(rowItem(title));
        }
        const auto rows = withHeading ? ListRows::rows(u"Password for example.com"_qs, objects, {})
                                      : ListRows::rows(std::nullopt, {}, VaultObjectSorter::sectionsByTitle(objects));
        QCOMPARE(described(rows), expected);
    }

    // Three favourites of ten: the count is of what is listed, not of what was loaded.
    void adapterFollowsTheModel()
    {
        PasswordListViewModel::Services services;
        services.source = std::make_shared<StoreSource>();
        services.notifications = nullptr;
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, rowsHolder(), {});
        PasswordListViewModel model(user, AppContext(AppContext::Main {}), services);
        Objects items;
        for (int i = 0; i < 10; ++i) {
            items.append(rowItem(QString(QChar(u'a' + i)) + u"-item"_qs));
            if (i % 3 == 0 && i > 0) {
                items.last()->toggleFavorite();
            }
        }
        model.setState(PasswordListViewModel::Loaded { items });
        model.setFilterOption(VaultObjectSorter::FilterOption::favorites);
        PasswordListAdapter adapter(&model);
        QCOMPARE(adapter.rows().last().text, u"3 items"_qs);
        const int last = adapter.rowCount() - 1;
        QCOMPARE(adapter.data(adapter.index(last), PasswordListAdapter::KindRole).toInt(), int(ListRowKind::count));

        model.setSearchText(u"j-"_qs);
        QCOMPARE(described(adapter.rows().toList()),
            (QStringList { u"header:J:-1"_qs, u"item:j-item:0"_qs, u"count:1 item:-1"_qs }));
        QCOMPARE(adapter.rowOf(items[9]->credId()), std::optional(1));
        QCOMPARE(adapter.rowOf(items[0]->credId()), std::nullopt);
        QVERIFY(adapter.flags(adapter.index(1)) & Qt::ItemIsSelectable);
        QVERIFY(!(adapter.flags(adapter.index(0)) & Qt::ItemIsSelectable));
    }

    // The view hears of the rows that came, went or may look different, and of nothing else, so that
    // it keeps its place and lays out no more than it must. Starting from
    // 0 header A, 1 alpha, 2 apple, 3 header B, 4 bravo, 5 header C, 6 charlie, 7 count.
    void adapterTellsTheViewOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("the session names one changed item") << "star bravo" << QStringList { u"change 4-4"_qs };
        QTest::newRow("a state write that names none")
            << "same state" << QStringList { u"change 1-2"_qs, u"change 4-4"_qs, u"change 6-6"_qs };
        QTest::newRow("an item comes at the end of its section")
            << "add avocado" << QStringList { u"insert 3-3"_qs, u"change 2-2"_qs, u"change 8-8"_qs };
        QTest::newRow("an item goes with its section")
            << "delete bravo" << QStringList { u"remove 3-4"_qs, u"change 5-5"_qs };
        QTest::newRow("the first item of a section goes")
            << "delete alpha" << QStringList { u"remove 1-1"_qs, u"change 6-6"_qs };
        QTest::newRow("the last item of a section goes, and the one above it is last")
            << "delete apple" << QStringList { u"remove 2-2"_qs, u"change 1-1"_qs, u"change 6-6"_qs };
        QTest::newRow("a renamed item moves to another section") << "rename alpha" << QStringList { u"reset"_qs };
        QTest::newRow("a search keeps one run of rows")
            << "search ch" << QStringList { u"remove 0-4"_qs, u"change 2-2"_qs };
        QTest::newRow("the same search text again") << "search nothing new" << QStringList {};
        // While searching "br": 0 header B, 1 bravo, 2 count.
        QTest::newRow("a found item starred while searching")
            << "search br, star bravo" << QStringList { u"change 1-1"_qs };
        QTest::newRow("a found item renamed away from the search")
            << "search br, rename bravo" << QStringList { u"remove 0-1"_qs, u"change 0-0"_qs };
        QTest::newRow("an item renamed into the search")
            << "search br, rename alpha" << QStringList { u"insert 1-1"_qs, u"change 3-3"_qs };
        QTest::newRow("every item found, then the search cleared") << "search every item, then none" << QStringList {};
        QTest::newRow("the same items in another sort") << "sort by creation" << QStringList { u"reset"_qs };
    }
    void adapterTellsTheViewOnlyWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, heard);
        NotificationCenter center;
        auto source = std::make_shared<StoreSource>();
        const auto alpha = rowItem(u"alpha"_qs);
        const auto apple = rowItem(u"apple"_qs);
        const auto bravo = rowItem(u"bravo"_qs);
        const auto charlie = rowItem(u"charlie"_qs);
        source->store = std::make_shared<VaultObjectStore>(Objects { charlie, bravo, apple, alpha }, rowsHolder(),
            std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>()));
        PasswordListViewModel::Services services;
        services.source = source;
        services.notifications = &center;
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, rowsHolder(), {});
        PasswordListViewModel model(user, AppContext(AppContext::Main {}), services);
        PasswordListAdapter adapter(&model);
        QCOMPARE(adapter.rowCount(), 8);
        // What the session does once the service took a change.
        const auto saved = [&](const Objects& objects) {
            QList<VaultObjectId> ids;
            for (const auto& object : objects) {
                ids.append(object->credId());
            }
            center.post(VaultSessionNotifications::updateVaultObjects.toString(), user.get(),
                { { VaultSessionNotifications::credIdsKey.toString(), QVariant::fromValue(ids) } });
            QCoreApplication::sendPostedEvents();
        };

        ViewLog log(&adapter);
        if (change == u"star bravo") {
            bravo->toggleFavorite();
            source->store->addVaultObjects({ bravo });
            saved({ bravo });
        } else if (change == u"same state") {
            model.setState(PasswordListViewModel::Loaded { source->store->sortedCachedObjects() });
        } else if (change == u"add avocado") {
            const auto avocado = rowItem(u"avocado"_qs);
            source->store->addVaultObjects({ avocado });
            saved({ avocado });
        } else if (change.startsWith(u"delete "_qs)) {
            const auto gone = change == u"delete bravo" ? bravo : change == u"delete alpha" ? alpha : apple;
            source->store->deleteObjects({ gone->credId() });
            saved({ gone });
        } else if (change == u"rename alpha") {
            alpha->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, u"zulu"_qs)) });
            source->store->addVaultObjects({ alpha });
            saved({ alpha });
        } else if (change == u"search ch") {
            model.setSearchText(u"ch"_qs);
        } else if (change.startsWith(u"search br, "_qs)) {
            model.setSearchText(u"br"_qs);
            const Objects found = model.filteredObjects();
            log.lines.clear();
            if (change.endsWith(u"star bravo"_qs)) {
                // The search is not run again for an item that stays found: the list is the one found.
                const std::shared_ptr<VaultObject>* listed = nullptr;
                connect(&model, &PasswordListViewModel::stateChanged, &log,
                    [&] { listed = model.filteredObjects().constData(); });
                bravo->toggleFavorite();
                source->store->addVaultObjects({ bravo });
                saved({ bravo });
                QCOMPARE(listed, found.constData());
            } else {
                const auto renamed = change.endsWith(u"rename bravo"_qs) ? bravo : alpha;
                renamed->setUsages(
                    { VaultUsage(CredAndroid(u"com.example"_qs, renamed == bravo ? u"zulu"_qs : u"bramble"_qs)) });
                source->store->addVaultObjects({ renamed });
                saved({ renamed });
            }
        } else if (change == u"search every item, then none") {
            // Every title holds an "a": the rows stay, and the list found is the one loaded.
            model.setSearchText(u"a"_qs);
            QCOMPARE(model.filteredObjects().constData(), source->store->sortedCachedObjects().constData());
            log.lines.clear();
            model.setSearchText({});
        } else if (change == u"sort by creation") {
            model.setSortOption(VaultObjectSorter::SortOption::created);
            adapter.refresh();
        } else if (change == u"search nothing new") {
            model.setSearchText(u"ch"_qs);
            log.lines.clear();
            adapter.refresh();
        }
        QCOMPARE(log.lines, heard);
        // Whatever the view heard, the rows are those a fresh adapter makes, and those of sections made
        // anew from the items listed (the model carries its sections over a change of a few items).
        QCOMPARE(described(adapter.rows().toList()), described(PasswordListAdapter(&model).rows().toList()));
        QCOMPARE(described(adapter.rows().toList()),
            described(ListRows::rows(std::nullopt, {},
                VaultObjectSorter::sections(model.filteredObjects(), model.sortOption(), QLocale()))));
    }
};

QTEST_GUILESS_MAIN(TestPasswordListRows)
#include "TestPasswordListRows.moc"
