#include <QTest>

#include <QSignalSpy>

#include "core/Account/User.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListRows.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/Vault/VaultObject.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar;
using Rows = PasswordListRows;
using Kind = PasswordListRows::Kind;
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
QStringList described(const QList<Rows::Row>& rows)
{
    QStringList lines;
    for (const Rows::Row& row : rows) {
        static const char* const kinds[] = { "heading", "header", "item", "count" };
        const QString text = row.object ? row.object->title() : row.text;
        lines.append(
            QString::fromLatin1(kinds[int(row.kind)]) + u':' + text + u':' + QString::number(row.separatorOffset));
    }
    return lines;
}

class NoSessionSource : public PasswordListSource {
public:
    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return nullptr; }
    QCoro::Task<Objects> getAllVaultObjects() override { co_return Objects {}; }
    QCoro::Task<Objects> reloadAllVaultObject() override { co_return Objects {}; }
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
        const auto rows = withHeading ? Rows::rows(u"Password for example.com"_qs, objects, {})
                                      : Rows::rows(std::nullopt, {}, VaultObjectSorter::sectionsByTitle(objects));
        QCOMPARE(described(rows), expected);
    }

    // Three favourites of ten: the count is of what is listed, not of what was loaded.
    void adapterFollowsTheModel()
    {
        PasswordListViewModel::Services services;
        services.source = std::make_shared<NoSessionSource>();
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
        QCOMPARE(adapter.data(adapter.index(last), PasswordListAdapter::KindRole).toInt(), int(Kind::count));

        // Same rows with new contents: no reset, so the view keeps its selection.
        QSignalSpy resets(&adapter, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&adapter, &QAbstractItemModel::dataChanged);
        model.setState(PasswordListViewModel::Loaded { items });
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);

        model.setSearchText(u"j-"_qs);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(
            described(adapter.rows()), (QStringList { u"header:J:-1"_qs, u"item:j-item:0"_qs, u"count:1 item:-1"_qs }));
        QCOMPARE(adapter.rowOf(items[9]->credId()), std::optional(1));
        QCOMPARE(adapter.rowOf(items[0]->credId()), std::nullopt);
        QVERIFY(adapter.flags(adapter.index(1)) & Qt::ItemIsSelectable);
        QVERIFY(!(adapter.flags(adapter.index(0)) & Qt::ItemIsSelectable));
    }
};

QTEST_GUILESS_MAIN(TestPasswordListRows)
#include "TestPasswordListRows.moc"
