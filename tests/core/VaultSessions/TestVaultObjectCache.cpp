#include <functional>
#include <limits>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "base/LogStore.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/Foundation/FreeMemory.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/HeldThreadPool.h"

// tcmalloc's call, present where the test runs on the program's allocator.
extern "C" int MallocExtension_GetNumericProperty(const char* property, size_t* value) __attribute__((weak));

using namespace quillmar;
using platform::MemoryKeychain;

namespace {

const QString AnnText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString StorageKey = QStringLiteral("vaultObjectCache");

UserId ann()
{
    return *UserId::fromString(AnnText);
}

// One stored summary; `extra` adds or overrides keys.
QJsonObject summary(const QString& title, const QString& username, const QJsonObject& extra = {})
{
    QJsonObject object { { "id", LowercaseUUID().uuidString() }, { "title", title }, { "username", username },
        { "usageCount", 0 }, { "isFavorited", false } };
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

// Ann's summaries as the keychain item holds them: user id, then alternating item id and record.
QByteArray stored(const QList<QJsonObject>& summaries)
{
    QJsonArray items;
    for (const QJsonObject& s : summaries) {
        items.append(s.value("id"));
        items.append(s);
    }
    return QJsonDocument(QJsonArray { AnnText, items }).toJson(QJsonDocument::Compact);
}

QStringList titles(const QList<VaultObjectCacheItem>& items)
{
    QStringList result;
    for (const VaultObjectCacheItem& item : items) {
        result.append(item.title);
    }
    return result;
}

QStringList sortedTitles(const QList<VaultObjectCacheItem>& items)
{
    QStringList result = titles(items);
    result.sort();
    return result;
}

// A keychain that notes the thread of every read and write of the summaries, and can hold a read
// until the test lets it go.
class WatchedKeychain : public MemoryKeychain {
public:
    mutable QSemaphore readMayGo { 1000 };
    mutable QSemaphore readStarted;
    mutable QList<QThread*> readThreads;
    // Written on the worker, read by the test: behind `lock`, each thread counted once its write is stored.
    mutable QMutex lock;
    QList<QThread*> writes;
    QList<QThread*> writeThreads() const
    {
        QMutexLocker locked(&lock);
        return writes;
    }

    std::optional<QByteArray> data(const QString& key) const override
    {
        readThreads.append(QThread::currentThread());
        readStarted.release();
        readMayGo.acquire();
        return MemoryKeychain::data(key);
    }
    void set(const QByteArray& data, const QString& key) override
    {
        // A copy of its own, as a real keychain keeps: the writer's buffer is let go.
        MemoryKeychain::set(QByteArray(data.constData(), data.size()), key);
        QMutexLocker locked(&lock);
        writes.append(QThread::currentThread());
    }
};

// A keychain holding the summaries of a large vault, whose copies the allocator notices.
constexpr int ManySummaries = 40000;
std::shared_ptr<WatchedKeychain> keychainHoldingManySummaries()
{
    auto keychain = std::make_shared<WatchedKeychain>();
    QList<QJsonObject> summaries;
    for (int i = 0; i < ManySummaries; ++i) {
        summaries.append(summary(u"Item %1"_qs.arg(i), u"user%1@example.com"_qs.arg(i % 97)));
    }
    keychain->putRaw(StorageKey, stored(summaries));
    return keychain;
}

// What the program's allocator holds free (tcmalloc's page heap); nothing on another allocator.
std::optional<size_t> cacheTestHeldFreeBytes()
{
    size_t bytes = 0;
    return MallocExtension_GetNumericProperty
            && MallocExtension_GetNumericProperty("tcmalloc.pageheap_free_bytes", &bytes) != 0
        ? std::optional<size_t>(bytes)
        : std::nullopt;
}

} // namespace

class TestVaultObjectCache : public QObject {
    Q_OBJECT

    std::shared_ptr<MemoryKeychain> m_keychain;

    std::unique_ptr<VaultObjectCache> cacheHolding(const QList<QJsonObject>& summaries)
    {
        m_keychain->putRaw(StorageKey, stored(summaries));
        return std::make_unique<VaultObjectCache>(m_keychain);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_keychain = std::make_shared<MemoryKeychain>();
    }

    void storesTheExactForm()
    {
        VaultObjectCache cache(m_keychain);
        // Built without touching the keychain; the first use reads it and stores an empty cache.
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Data), 0);
        QVERIFY(cache.allItems(ann()).isEmpty());
        QCOMPARE(m_keychain->items().value(StorageKey), QByteArray("[]"));

        const auto object = VaultObject::make(ann(), u"ann@example.com"_qs, u"secret"_qs);
        QSignalSpy changed(&cache, &VaultObjectCache::cacheChanged);
        // Observers that read again on the announcement see the new summaries.
        QStringList seen;
        connect(&cache, &VaultObjectCache::cacheChanged, this, [&] { seen = titles(cache.allItems(ann())); });
        cache.updateVaultObjects({ object }, ann());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(seen, QStringList { u"ann@example.com"_qs });

        cache.flush();
        const QJsonArray top = QJsonDocument::fromJson(m_keychain->items().value(StorageKey)).array();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0].toString(), AnnText);
        const QJsonObject record = top[1].toArray()[1].toObject();
        QCOMPARE(top[1].toArray()[0].toString(), object->credId().uuidString());
        QCOMPARE(record.value("username").toString(), u"ann@example.com"_qs);
        QCOMPARE(record.value("isShared"), QJsonValue(false));
        // Absent optionals are left out, not written as null; the password never is.
        QVERIFY(!record.contains("imageIcon"));
        QVERIFY(!record.contains("lastUsedAt"));
        QVERIFY(!QJsonDocument(record).toJson().contains("secret"));
        if (object->createdAt()) {
            QCOMPARE(record.value("createdAt").toDouble(),
                double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(*object->createdAt())) / 1000);
        }

        cache.deleteVaultObjects({ object->credId() }, ann());
        cache.flush();
        QCOMPARE(m_keychain->items().value(StorageKey), QByteArray("[\"" + AnnText.toLatin1() + "\",[]]"));
        QCOMPARE(changed.size(), 2);
    }

    void replacingKeepsTheLaterDuplicateAndDropsTheRest()
    {
        auto cache = cacheHolding({ summary(u"old"_qs, u"old"_qs) });
        const auto first = VaultObject::make(ann(), u"first"_qs, u"pw"_qs);
        const auto again = std::make_shared<VaultObject>(
            ann(), first->credId(), QList<VaultUser>(), first->decryptedVaultRawObject(), first->aesKey());
        again->setUsername(u"second"_qs);
        cache->replaceAllWithVaultObjects({ first, again }, ann());
        QCOMPARE(titles(cache->allItems(ann())), QStringList { u"second"_qs });
        cache->replaceAllWithVaultObjects({}, ann());
        cache->flush();
        QCOMPARE(m_keychain->items().value(StorageKey), QByteArray("[\"" + AnnText.toLatin1() + "\",[]]"));
    }

    // A large vault's new summaries are compared with the cached ones on the worker that makes them;
    // the comparison holds only while the cached summaries are still the ones it was made with.
    void summariesComparedBeforehandAreStoredOnlyWhenNew_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<bool>("editedMeanwhile");
        QTest::addColumn<bool>("written");
        QTest::newRow("the same items") << false << false << false;
        QTest::newRow("an item renamed") << true << false << true;
        QTest::newRow("the cache changed and was stored after the comparison") << false << true << true;
    }
    void summariesComparedBeforehandAreStoredOnlyWhenNew()
    {
        QFETCH(bool, renamed);
        QFETCH(bool, editedMeanwhile);
        QFETCH(bool, written);
        auto cache = std::make_shared<VaultObjectCache>(m_keychain);
        const QList<std::shared_ptr<VaultObject>> objects { VaultObject::make(ann(), u"a"_qs, u"pw"_qs),
            VaultObject::make(ann(), u"b"_qs, u"pw"_qs) };
        cache->replaceAllWithVaultObjects(objects, ann());
        cache->flush();
        const std::optional<VaultObjectCache::UserItems> cached = cache->storedSummaries(ann());
        QVERIFY(cached);
        if (renamed) {
            objects.first()->setUsername(u"renamed"_qs);
        }
        VaultObjectStore::Prepared prepared = VaultObjectStore::prepare(objects, ann(), cached);
        if (editedMeanwhile) {
            cache->updateVaultObjects({ VaultObject::make(ann(), u"edited"_qs, u"pw"_qs) }, ann());
            cache->flush();
        }
        const int writes = m_keychain->callCount(MemoryKeychain::Call::Set);
        const VaultObjectStore store(std::move(prepared), ann(), cache);
        cache->flush();
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Set) - writes, written ? 1 : 0);
        QCOMPARE(sortedTitles(VaultObjectCache(m_keychain).allItems(ann())),
            renamed ? (QStringList { u"b"_qs, u"renamed"_qs }) : (QStringList { u"a"_qs, u"b"_qs }));
    }

    void aSignedOutUserLeavesNoSummaries()
    {
        auto cache = cacheHolding({ summary(u"a"_qs, u"a"_qs) });
        QSignalSpy changed(cache.get(), &VaultObjectCache::cacheChanged);
        cache->removeUser(ann());
        cache->flush();
        QCOMPARE(m_keychain->items().value(StorageKey), QByteArray("[]"));
        QCOMPARE(changed.size(), 1);
    }

    void recentListsKeepTheFiveNewestThatHaveTheirDate()
    {
        QList<QJsonObject> summaries;
        for (int day = 1; day <= 7; ++day) {
            summaries.append(summary(QString::number(day), u"u"_qs, { { "createdAt", day * 86400.5 } }));
        }
        summaries.append(summary(u"undated"_qs, u"u"_qs));
        auto cache = cacheHolding(summaries);
        QCOMPARE(titles(cache->recentlyCreated(ann())), (QStringList { "7", "6", "5", "4", "3" }));
        // Stored dates are seconds since 2001, fractions kept.
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QCOMPARE(*cache->recentlyCreated(ann()).constFirst().createdAt, reference.addMSecs(qint64(7 * 86400.5 * 1000)));
        QVERIFY(cache->recentlyUpdated(ann()).isEmpty());

        auto few = cacheHolding(summaries.mid(0, 3));
        QCOMPARE(titles(few->recentlyCreated(ann())), (QStringList { "3", "2", "1" }));
    }

    void favouritesIgnoreCaseWhereFrequencyDoesNot()
    {
        const QJsonObject favourite { { "isFavorited", true }, { "usageCount", 4 } };
        auto cache = cacheHolding({ summary(u"Banana"_qs, u"b"_qs, favourite), summary(u"apple"_qs, u"a"_qs, favourite),
            summary(u"beta"_qs, u"x"_qs, favourite), summary(u"Alpha"_qs, u"y"_qs, favourite),
            summary(u"unused"_qs, u"z"_qs, { { "isFavorited", true } }),
            summary(u"most"_qs, u"m"_qs, { { "usageCount", 9 } }) });
        QCOMPARE(titles(cache->favorites(ann())), (QStringList { "Alpha", "apple", "Banana", "beta", "unused" }));
        // Descending plain order: small letters after capitals, so "beta" leads "Alpha".
        QCOMPARE(titles(cache->frequentlyUsed(ann())), (QStringList { "most", "beta", "apple", "Banana", "Alpha" }));
    }

    // A summary is one value over all its fields: a copy with any field changed is another value, so a
    // set of summaries keeps it beside the first; the order looks at title and user name only.
    void summariesAreValuesOfAllTheirFields_data()
    {
        using Change = std::function<void(VaultObjectCacheItem&)>;
        QTest::addColumn<Change>("change");
        QTest::newRow("id") << Change([](VaultObjectCacheItem& item) { item.id = VaultObjectId(); });
        QTest::newRow("title") << Change([](VaultObjectCacheItem& item) { item.title = u"other"_qs; });
        QTest::newRow("title's letter case") << Change([](VaultObjectCacheItem& item) { item.title = u"Example"_qs; });
        QTest::newRow("username") << Change([](VaultObjectCacheItem& item) { item.username = u"bob"_qs; });
        QTest::newRow("username's letter case")
            << Change([](VaultObjectCacheItem& item) { item.username = u"Ann"_qs; });
        QTest::newRow("created") << Change([](VaultObjectCacheItem& item) { item.createdAt = std::nullopt; });
        QTest::newRow("updated") << Change(
            [](VaultObjectCacheItem& item) { item.updatedAt = item.updatedAt->addMSecs(1); });
        QTest::newRow("last used") << Change([](VaultObjectCacheItem& item) { item.lastUsedAt = item.createdAt; });
        QTest::newRow("usage count") << Change([](VaultObjectCacheItem& item) { item.usageCount = 0; });
        QTest::newRow("favourite") << Change([](VaultObjectCacheItem& item) { item.isFavorited = false; });
        QTest::newRow("icon") << Change([](VaultObjectCacheItem& item) { item.imageIcon = std::nullopt; });
        QTest::newRow("shared, absent") << Change([](VaultObjectCacheItem& item) { item.isShared = std::nullopt; });
        QTest::newRow("shared, true") << Change([](VaultObjectCacheItem& item) { item.isShared = true; });
    }

    void summariesAreValuesOfAllTheirFields()
    {
        QFETCH(std::function<void(VaultObjectCacheItem&)>, change);
        const QDateTime day = QDateTime(QDate(2024, 1, 5), QTime(12, 0), Qt::UTC);
        const VaultObjectCacheItem item { VaultObjectId(), u"example"_qs, u"ann"_qs, day, day.addDays(1),
            day.addDays(2), 3, true, u"https://example.com"_qs, false };
        VaultObjectCacheItem other = item;
        QCOMPARE(qHash(other), qHash(item));
        change(other);
        QVERIFY(other != item);
        QCOMPARE(QSet<VaultObjectCacheItem>({ item, VaultObjectCacheItem(item), other }).size(), 2);
        const bool sameName = other.title.compare(item.title, Qt::CaseInsensitive) == 0
            && other.username.compare(item.username, Qt::CaseInsensitive) == 0;
        QCOMPARE(other < item || item < other, !sameName);
        QCOMPARE(other <= item && item <= other && other >= item && item >= other, sameName);
    }

    void userNamesByHowOftenTheyOccur()
    {
        auto cache = cacheHolding({ summary("1", "three"), summary("2", "one"), summary("3", "three"),
            summary("4", "two"), summary("5", "three"), summary("6", "two"), summary("7", "") });
        QCOMPARE(cache->allUsernames(ann(), false, true), (QStringList { "three", "two", "one" }));
    }

    void emailOnlyAndSharedFilters_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QJsonValue>("isShared");
        QTest::addColumn<bool>("emailOnly");
        QTest::addColumn<bool>("includeShared");
        QTest::addColumn<bool>("counted");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("plain address") << u"ann@example.com"_qs << absent << true << true << true;
        QTest::newRow("capital letters") << u"ANN@EXAMPLE.COM"_qs << absent << true << true << true;
        QTest::newRow("words around") << u"mail ann@example.com now"_qs << absent << true << true << true;
        QTest::newRow("no at sign") << u"ann"_qs << absent << true << true << false;
        QTest::newRow("single label") << u"ann@localhost"_qs << absent << true << true << false;
        QTest::newRow("runs on into a letter") << u"ann@example.comé"_qs << absent << true << true << false;
        QTest::newRow("letter right before") << u"éann@example.com"_qs << absent << true << true << false;
        QTest::newRow("non-ASCII word around") << u"café ann@example.com"_qs << absent << true << true << true;
        QTest::newRow("no at sign, all names") << u"ann"_qs << absent << false << true << true;
        QTest::newRow("shared left out") << u"ann"_qs << QJsonValue(true) << false << false << false;
        QTest::newRow("absent counts as unshared") << u"ann"_qs << absent << false << false << true;
        QTest::newRow("empty never") << QString() << absent << false << true << false;
    }
    void emailOnlyAndSharedFilters()
    {
        QFETCH(QString, username);
        QFETCH(QJsonValue, isShared);
        QFETCH(bool, emailOnly);
        QFETCH(bool, includeShared);
        QFETCH(bool, counted);
        QJsonObject extra;
        if (!isShared.isUndefined()) {
            extra.insert("isShared", isShared);
        }
        auto cache = cacheHolding({ summary(u"t"_qs, username, extra) });
        QCOMPARE(cache->allUsernameDict(ann(), emailOnly, includeShared).value(username), counted ? 1 : 0);
    }

    // The summaries are read once: later queries, and the changes of an opened vault, answer from
    // what was read, whatever happens to the keychain item meanwhile.
    void theSummariesAreReadOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "";
        QTest::newRow("rewritten by someone else") << "rewritten";
        QTest::newRow("keychain read fails later") << "read fails";
    }
    void theSummariesAreReadOnce()
    {
        QFETCH(QString, change);
        auto cache = cacheHolding({ summary(u"a"_qs, u"a"_qs) });
        QCOMPARE(titles(cache->allItems(ann())), QStringList { u"a"_qs });
        if (change == u"rewritten") {
            m_keychain->putRaw(StorageKey, stored({ summary(u"b"_qs, u"b"_qs) }));
        } else if (change == u"read fails") {
            m_keychain->failAlways(MemoryKeychain::Call::Data);
        }
        QCOMPARE(titles(cache->allItems(ann())), QStringList { u"a"_qs });
        const auto object = VaultObject::make(ann(), u"c"_qs, u"pw"_qs);
        cache->replaceAllWithVaultObjects({ object }, ann());
        QCOMPARE(titles(cache->allItems(ann())), QStringList { u"c"_qs });
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Data), 1);
    }

    // The cache writes its item straight from the summaries; other runs read it with the generic
    // coder, so the bytes must be the coder's own, whatever the text, date or count.
    void writesTheBytesTheCoderWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<qint64>("count");
        const qint64 now = 1700000000123;
        QTest::newRow("plain") << u"ann@example.com"_qs << now << qint64(3);
        QTest::newRow("empty text, whole seconds") << QString() << qint64(1700000000000) << qint64(0);
        QTest::newRow("escaped characters") << u"a\"b\\c/d\n\t\u0001\u001f\u007f"_qs << now << qint64(-1);
        QTest::newRow("accents and wide characters") << u"Zoë, 東京, \u2028\ufeff\uffff"_qs << now << qint64(1);
        QTest::newRow("surrogate pair") << QString::fromUtf8("key \xF0\x9F\x94\x91") << now << qint64(1);
        QTest::newRow("unpaired surrogates") << (QString(QChar(0xD800)) + u"x"_qs + QChar(0xDFFF)) << now << qint64(1);
        // Qt's reader drops a byte-order mark that opens a string it reads as plain UTF-8.
        QTest::newRow("opening byte-order mark") << u"\ufeffann\ufeff"_qs << now << qint64(1);
        QTest::newRow("opening byte-order mark, escapes after") << u"\ufeff\ufeff\"\u0001"_qs << now << qint64(1);
        QTest::newRow("before 2001, beyond 2^53 counts") << u"t"_qs << qint64(-123456789) << (qint64(1) << 60);
        QTest::newRow("far future") << u"t"_qs << qint64(99999999999999) << std::numeric_limits<qint64>::max();
        // Runs of printable ASCII go eight characters at a time: what follows or interrupts a run, and
        // the characters either side of those the writer escapes.
        QTest::newRow("non-ASCII after a long ASCII run")
            << u"abcdefghijklmnopq\u00e9rst\u6771uvw\u07ff\u0800\u0080x"_qs << now << qint64(1);
        QTest::newRow("wide character closing a run") << u"abcdefg\uac00hijklmnopqrstuvw"_qs << now << qint64(1);
        QTest::newRow("quote after a long ASCII run") << u"abcdefghijklmnopqrs\"tuvw"_qs << now << qint64(1);
        QTest::newRow("backslash after a long ASCII run") << u"abcdefghijklmnopqrs\\tuvw"_qs << now << qint64(1);
        QTest::newRow("control character after a long ASCII run") << u"abcdefgh\u001fijklmnop"_qs << now << qint64(1);
        QTest::newRow("surrogate after a long ASCII run")
            << QString::fromUtf8("abcdefgh\xF0\x9F\x94\x91ijklmnop") << now << qint64(1);
        QTest::newRow("neighbours of escaped characters") << u" !#$[]^_ ~\u007f!#[]a"_qs << now << qint64(1);
        // Dates in seconds with thousandths: the shortest text, from either side of 2001 up to 15 digits.
        QTest::newRow("a thousandth after 2001") << u"t"_qs << qint64(978307200001) << qint64(1);
        QTest::newRow("tenths and hundredths") << u"t"_qs << qint64(978307200100) << qint64(1);
        QTest::newRow("hundredths before 2001") << u"t"_qs << qint64(978307199980) << qint64(1);
        QTest::newRow("thousandths before 2001") << u"t"_qs << qint64(978307199999) << qint64(1);
        QTest::newRow("fifteen digits") << u"t"_qs << qint64(1000978307199999) << qint64(1);
        QTest::newRow("fifteen digits before 2001") << u"t"_qs << qint64(-999021692799999) << qint64(1);
        QTest::newRow("sixteen digits") << u"t"_qs << qint64(1000978307200001) << qint64(1);
    }
    void writesTheBytesTheCoderWrites()
    {
        QFETCH(QString, text);
        QFETCH(qint64, milliseconds);
        QFETCH(qint64, count);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
        VaultObjectCacheItem full { VaultObjectId(), text, text, date, date.addMSecs(1), date.addSecs(-1), count, true,
            text, true };
        VaultObjectCacheItem bare { VaultObjectId(), text, u"u"_qs, {}, {}, {}, 0, false, {}, {} };
        const VaultObjectCache::Cache cache { { ann(), { { full.id, full }, { bare.id, bare } } },
            { UserId(LowercaseUUID()), {} } };

        const QByteArray written = VaultObjectCache::encode(cache);
        // Through the keychain: the summaries a fresh reader decodes are the ones written.
        m_keychain->putRaw(StorageKey, written);
        VaultObjectCache reader(m_keychain);
        QCOMPARE(reader.allItems(ann()), cache.value(ann()).values());

        QCOMPARE(written, json::encodeToBytes(cache));
        QCOMPARE(VaultObjectCache::encode({}), json::encodeToBytes(VaultObjectCache::Cache()));
    }

    // Ids are written from their bytes, and dates in the form the options in force choose.
    void writesTheCodersIdsAndDateForms_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<bool>("millisecondDates");
        const qint64 exactLimit = qint64(1) << 53;
        QTest::newRow("all hex letters") << u"abcdefab-cdef-fbcd-efab-cdefabcdefab"_qs << qint64(0) << false;
        QTest::newRow("all f") << u"ffffffff-ffff-ffff-ffff-ffffffffffff"_qs << qint64(0) << false;
        QTest::newRow("null id") << u"00000000-0000-0000-0000-000000000000"_qs << qint64(0) << false;
        QTest::newRow("every digit") << u"01234567-89ab-cdef-0123-456789abcdef"_qs << qint64(0) << false;
        QTest::newRow("milliseconds since 1970") << QString() << qint64(1700000000123) << true;
        QTest::newRow("milliseconds before 1970") << QString() << qint64(-123456789) << true;
        QTest::newRow("milliseconds below 2^53") << QString() << exactLimit - 2 << true;
        QTest::newRow("milliseconds at 2^53") << QString() << exactLimit << true;
        QTest::newRow("milliseconds below -2^53") << QString() << -exactLimit - 3 << true;
    }
    void writesTheCodersIdsAndDateForms()
    {
        QFETCH(QString, id);
        QFETCH(qint64, milliseconds);
        QFETCH(bool, millisecondDates);
        std::optional<json::OptionsScope> scope;
        if (millisecondDates) {
            scope.emplace(json::CodingOptions(json::DateEncoding::MillisecondsSince1970));
        }
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
        const VaultObjectId itemId = id.isEmpty() ? VaultObjectId() : VaultObjectId(QUuid::fromString(id));
        const VaultObjectCacheItem item { itemId, u"t"_qs, u"u"_qs, date, date.addMSecs(1), date.addMSecs(-1), 1, false,
            {}, false };
        const VaultObjectCache::Cache cache { { ann(), { { item.id, item } } } };
        QCOMPARE(VaultObjectCache::encode(cache), json::encodeToBytes(cache));
    }

    // A refused write is logged and tried again with the next change; queries answer the summaries
    // as the vault has them all the while.
    void aFailedWriteIsLoggedAndTriedAgainWithTheNextChange()
    {
        auto cache = cacheHolding({ summary(u"kept"_qs, u"u"_qs) });
        QSignalSpy changed(cache.get(), &VaultObjectCache::cacheChanged);
        m_keychain->failNext(MemoryKeychain::Call::Set);
        cache->replaceAllWithVaultObjects({ VaultObject::make(ann(), u"refused"_qs, u"pw"_qs) }, ann());
        cache->flush();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(titles(cache->allItems(ann())), QStringList { u"refused"_qs });
        QCOMPARE(LogStore::shared().entries({}).last().message, u"Failed to set keychain item <private>: <private>"_qs);
        QCOMPARE(titles(VaultObjectCache(m_keychain).allItems(ann())), QStringList { u"kept"_qs });

        // An unchanged vault still writes what the refused write left out.
        cache->updateVaultObjects({}, ann());
        cache->flush();
        QCOMPARE(titles(VaultObjectCache(m_keychain).allItems(ann())), QStringList { u"refused"_qs });
    }

    // Reading, and writing what changed, happen on a worker thread, a burst of changes in one write;
    // a vault opened again to the summaries already stored writes nothing. The workers are the
    // program's own: Qt's pool, whose work a paint waits for, is taken throughout.
    void theKeychainIsReadAndWrittenOffTheMainThread()
    {
        test::HeldThreadPool qtsPool(*QThreadPool::globalInstance());
        auto keychain = std::make_shared<WatchedKeychain>();
        keychain->putRaw(StorageKey, stored({ summary(u"a"_qs, u"a"_qs) }));
        VaultObjectCache cache(keychain);
        cache.loadInBackground();
        QVERIFY(keychain->readStarted.tryAcquire(1, 5000));
        QCOMPARE(titles(cache.allItems(ann())), QStringList { u"a"_qs });
        QCOMPARE(keychain->readThreads.size(), 1);
        QVERIFY(keychain->readThreads.first() != QThread::currentThread());

        const QList<std::shared_ptr<VaultObject>> objects { VaultObject::make(ann(), u"b"_qs, u"pw"_qs),
            VaultObject::make(ann(), u"c"_qs, u"pw"_qs) };
        cache.replaceAllWithVaultObjects({ objects.first() }, ann());
        cache.updateVaultObjects({ objects.last() }, ann());
        QTRY_COMPARE(keychain->writeThreads().size(), 1);
        QVERIFY(keychain->writeThreads().first() != QThread::currentThread());
        QCOMPARE(sortedTitles(VaultObjectCache(keychain).allItems(ann())), (QStringList { u"b"_qs, u"c"_qs }));

        cache.replaceAllWithVaultObjects(objects, ann());
        cache.updateVaultObjects({ objects.last() }, ann());
        cache.deleteVaultObjects({ VaultObjectId(LowercaseUUID()) }, ann());
        cache.flush();
        QCOMPARE(keychain->writeThreads().size(), 1);
        QCOMPARE(keychain->callCount(MemoryKeychain::Call::Set), 1);
    }

    // A write of many summaries leaves its copies with the allocator; they go back to the system once
    // the write is done, as after a vault opens, rather than count in the program's size from then on.
    void theWritesCopiesGoBackToTheSystem()
    {
        if (!cacheTestHeldFreeBytes()) {
            QSKIP("Not running on the program's allocator");
        }
        const auto keychain = keychainHoldingManySummaries();
        VaultObjectCache cache(keychain);
        QCOMPARE(cache.allItems(ann()).size(), ManySummaries);
        // What the set-up let go of goes back first.
        releaseFreeMemoryNow();
        cache.updateVaultObjects({ VaultObject::make(ann(), u"new"_qs, u"pw"_qs) }, ann());
        QTRY_COMPARE(keychain->writeThreads().size(), 1);
        // The item read at the start, replaced by the write, and the write's encoded summaries.
        QTRY_VERIFY2(*cacheTestHeldFreeBytes() < (size_t(8) << 20),
            QByteArray::number(qulonglong(*cacheTestHeldFreeBytes())).constData());
        QCOMPARE(VaultObjectCache(keychain).allItems(ann()).size(), ManySummaries + 1);
    }

    // The read of many summaries leaves the keychain's copies and the parse with the allocator; they go
    // back to the system before the summaries are handed over, ahead of the vault's first open.
    void theReadsCopiesGoBackToTheSystem()
    {
        if (!cacheTestHeldFreeBytes()) {
            QSKIP("Not running on the program's allocator");
        }
        const auto keychain = keychainHoldingManySummaries();
        // What the set-up let go of goes back first.
        releaseFreeMemoryNow();
        VaultObjectCache cache(keychain);
        cache.loadInBackground();
        QCOMPARE(cache.allItems(ann()).size(), ManySummaries);
        // The release leaves less than its 8 MB slice, and the hand-over frees a little after it; kept,
        // the read's copies are some 36 MB.
        QVERIFY2(*cacheTestHeldFreeBytes() < (size_t(16) << 20),
            QByteArray::number(qulonglong(*cacheTestHeldFreeBytes())).constData());
    }

    // A change made while the summaries are still being read is applied to what the read brings.
    void changesWhileTheReadRunsAreKept()
    {
        auto keychain = std::make_shared<WatchedKeychain>();
        keychain->putRaw(StorageKey, stored({ summary(u"stored"_qs, u"u"_qs) }));
        keychain->readMayGo.acquire(1000);
        VaultObjectCache cache(keychain);
        cache.loadInBackground();
        QVERIFY(keychain->readStarted.tryAcquire(1, 5000));
        QSignalSpy changed(&cache, &VaultObjectCache::cacheChanged);
        const auto object = VaultObject::make(ann(), u"new"_qs, u"pw"_qs);
        cache.updateVaultObjects({ object }, ann());
        QCOMPARE(changed.size(), 1);
        keychain->readMayGo.release(1000);
        QCOMPARE(sortedTitles(cache.allItems(ann())), (QStringList { u"new"_qs, u"stored"_qs }));
        cache.flush();
        QCOMPARE(sortedTitles(VaultObjectCache(keychain).allItems(ann())), (QStringList { u"new"_qs, u"stored"_qs }));
    }

    // The failed first read is logged once, as the storage logs it: a keychain that fails at fault
    // level, JSON that does not decode at error level, neither argument in clear.
    void anUnreadableItemAnswersEmptyAndIsNeverOverwritten_data()
    {
        QTest::addColumn<bool>("keychainFails");
        QTest::addColumn<LogLevel>("level");
        QTest::newRow("record without usageCount") << false << LogLevel::Error;
        QTest::newRow("keychain read fails") << true << LogLevel::Fault;
    }
    void anUnreadableItemAnswersEmptyAndIsNeverOverwritten()
    {
        QFETCH(bool, keychainFails);
        QFETCH(LogLevel, level);
        QJsonObject broken = summary(u"t"_qs, u"ann@example.com"_qs, { { "isFavorited", true } });
        broken.remove("usageCount");
        auto cache = cacheHolding({ broken, summary(u"fine"_qs, u"u"_qs, { { "createdAt", 1.0 } }) });
        const QByteArray before = m_keychain->items().value(StorageKey);
        if (keychainFails) {
            m_keychain->failAlways(MemoryKeychain::Call::Data);
        }
        QVERIFY(cache->allItems(ann()).isEmpty());
        QVERIFY(cache->favorites(ann()).isEmpty());
        QVERIFY(cache->recentlyCreated(ann()).isEmpty());
        QVERIFY(cache->allUsernames(ann(), false, true).isEmpty());

        QSignalSpy changed(cache.get(), &VaultObjectCache::cacheChanged);
        cache->updateVaultObjects({ VaultObject::make(ann(), u"new"_qs, u"pw"_qs) }, ann());
        cache->replaceAllWithVaultObjects({}, ann());
        cache->deleteVaultObjects({ VaultObjectId(LowercaseUUID()) }, ann());
        cache->removeUser(ann());
        cache->flush();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(m_keychain->items().value(StorageKey), before);
        QCOMPARE(m_keychain->callCount(MemoryKeychain::Call::Set), 0);

        const QList<LogEntry> lines = LogStore::shared().entries({});
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].message, u"Failed to init keychain item '<private>': <private>"_qs);
        QCOMPARE(lines[0].level, level);
    }
};

QTEST_GUILESS_MAIN(TestVaultObjectCache)
#include "TestVaultObjectCache.moc"
