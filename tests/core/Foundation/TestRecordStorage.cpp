#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "core/Foundation/DateExtensions.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

enum class StorageTestPlace { home, office };
template <>
inline constexpr auto enumTable<StorageTestPlace> = makeEnumTable<StorageTestPlace, QStringView>(
    u"StorageTestPlace", { { StorageTestPlace::home, u"home" }, { StorageTestPlace::office, u"office" } });

enum class StorageTestAlgorithm { minusSeven, unsupported };
template <>
inline constexpr auto enumTable<StorageTestAlgorithm> = makeEnumTable<StorageTestAlgorithm, int>(
    u"StorageTestAlgorithm", { { StorageTestAlgorithm::minusSeven, -7 }, { StorageTestAlgorithm::unsupported, 0 } },
    StorageTestAlgorithm::unsupported);

} // namespace quillmar

using namespace quillmar;

namespace {

struct Member;
using MemberId = TypesafeWrapper<LowercaseUUID, Member>;

// A nested record as the vault's payload records are written.
class Entry {
public:
    explicit Entry(QJsonObject dictionary = {})
        : m_storage(std::move(dictionary))
    {
    }
    QJsonObject rawDictionary() const { return m_storage.rawDictionary(); }
    QString name() const { return m_storage.text(u"name"); }

private:
    RecordStorage m_storage;
};

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

const QString upperId = QStringLiteral("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9");
const QString lowerId = upperId.toLower();

} // namespace

class TestRecordStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each stored JSON value read by every scalar kind, against the value rules of the payload records.
    void scalarReadsNeverFail_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<quint32>("uint32");
        QTest::addColumn<qint64>("count");

        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString() << false << 0u << qint64(0);
        QTest::newRow("null") << QJsonValue() << QString() << false << 0u << qint64(0);
        QTest::newRow("text") << QJsonValue(QStringLiteral("7")) << QStringLiteral("7") << false << 0u << qint64(0);
        QTest::newRow("true") << QJsonValue(true) << QString() << true << 0u << qint64(0);
        QTest::newRow("false") << QJsonValue(false) << QString() << false << 0u << qint64(0);
        QTest::newRow("1") << QJsonValue(1) << QString() << true << 1u << qint64(1);
        QTest::newRow("0") << QJsonValue(0) << QString() << false << 0u << qint64(0);
        QTest::newRow("2 is no flag") << QJsonValue(2) << QString() << false << 2u << qint64(2);
        QTest::newRow("-1") << QJsonValue(-1) << QString() << false << 0u << qint64(-1);
        QTest::newRow("1.5") << QJsonValue(1.5) << QString() << false << 0u << qint64(0);
        QTest::newRow("0.5") << QJsonValue(0.5) << QString() << false << 0u << qint64(0);
        QTest::newRow("largest uint32") << QJsonValue(4294967295.0) << QString() << false << 4294967295u
                                        << qint64(4294967295);
        QTest::newRow("4294967296") << QJsonValue(4294967296.0) << QString() << false << 0u << qint64(4294967296);
        QTest::newRow("largest count") << QJsonValue(std::numeric_limits<qint64>::max()) << QString() << false << 0u
                                       << std::numeric_limits<qint64>::max();
        QTest::newRow("beyond 64 bits") << QJsonValue(1e19) << QString() << false << 0u << qint64(0);
        QTest::newRow("array") << QJsonValue(QJsonArray { 1 }) << QString() << false << 0u << qint64(0);
        QTest::newRow("object") << QJsonValue(QJsonObject { { QStringLiteral("a"), 1 } }) << QString() << false << 0u
                                << qint64(0);
    }
    void scalarReadsNeverFail()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, text);
        QFETCH(bool, flag);
        QFETCH(quint32, uint32);
        QFETCH(qint64, count);

        QJsonObject dictionary;
        if (!stored.isUndefined()) {
            dictionary.insert(QStringLiteral("k"), stored);
        }
        const RecordStorage storage(dictionary);
        QCOMPARE(storage.text(u"k"), text);
        QCOMPARE(storage.value<QString>(u"k").has_value(), stored.isString());
        QCOMPARE(storage.flag(u"k"), flag);
        QCOMPARE(storage.uint32(u"k"), uint32);
        QCOMPARE(storage.count(u"k"), count);
        // Reading changes nothing: the value stays whatever its kind.
        QCOMPARE(storage.rawDictionary(), dictionary);
    }

    void unreadValuesAndOtherKeysSurviveWrites()
    {
        RecordStorage storage(object(R"({"username": 42, "extra": {"a": [1, "b"]}, "permission": "7"})"));
        QCOMPARE(storage.text(u"username"), QString());
        QCOMPARE(storage.rawDictionary().value(u"username"), QJsonValue(42));

        storage.set(u"password", QStringLiteral("hunter2"));
        storage.set(u"permission", quint32(3));
        QCOMPARE(storage.rawDictionary(),
            object(R"({"username": 42, "extra": {"a": [1, "b"]}, "permission": 3, "password": "hunter2"})"));

        // Copies are independent values.
        RecordStorage copy = storage;
        copy.set(u"username", QStringLiteral("jane"));
        QCOMPARE(storage.rawDictionary().value(u"username"), QJsonValue(42));
        QCOMPARE(copy.text(u"username"), QStringLiteral("jane"));
    }

    void writesReplaceOneKeyAndNoneRemovesIt()
    {
        RecordStorage storage(object(R"({"note": "x", "flag": 1, "other": true})"));
        storage.set(u"note", QString()); // an empty text is still a text
        storage.set(u"flag", false);
        QCOMPARE(storage.rawDictionary(), object(R"({"note": "", "flag": false, "other": true})"));

        storage.set(u"note", std::optional<QString>());
        storage.set(u"count", std::optional<qint64>(5));
        QCOMPARE(storage.rawDictionary(), object(R"({"flag": false, "other": true, "count": 5})"));
        storage.remove(u"other");
        QVERIFY(!storage.contains(u"other"));
    }

    void identifiersAreReadInEitherCaseAndWrittenLowerCase()
    {
        RecordStorage storage(QJsonObject { { QStringLiteral("credId"), upperId } });
        const std::optional<MemberId> id = storage.value<MemberId>(u"credId");
        QVERIFY(id);
        QCOMPARE(id->uuidString(), lowerId);
        storage.set(u"credId", *id);
        QCOMPARE(storage.rawDictionary().value(u"credId"), QJsonValue(lowerId));

        storage = RecordStorage(object(R"({"credId": "not a uuid", "userId": 5})"));
        QCOMPARE(storage.value<MemberId>(u"credId"), std::nullopt);
        QCOMPARE(storage.value<MemberId>(u"userId"), std::nullopt);
        QCOMPARE(storage.rawDictionary().value(u"credId"), QJsonValue(QStringLiteral("not a uuid")));
        storage.set(u"credId", std::optional<MemberId>());
        QCOMPARE(storage.rawDictionary(), object(R"({"userId": 5})"));
    }

    void timesAndBytes()
    {
        RecordStorage storage(object(R"({"at": 1704467045123, "half": 1.5, "digits": "1704467045123",
                                          "key": "aGVs\nbG8=", "bad": "a===", "number": 5})"));
        QCOMPARE(storage.value<QDateTime>(u"at"), dateFromMillisecondsSince1970(1'704'467'045'123));
        QCOMPARE(storage.value<QDateTime>(u"half"), std::nullopt);
        QCOMPARE(storage.value<QDateTime>(u"digits"), std::nullopt);
        QCOMPARE(storage.value<QByteArray>(u"key"), QByteArray("hello"));
        QCOMPARE(storage.value<QByteArray>(u"bad"), std::nullopt);
        QCOMPARE(storage.value<QByteArray>(u"number"), std::nullopt);

        storage.set(u"key", QByteArray("\xff\x00", 2));
        storage.set(u"at", dateFromMillisecondsSince1970(-1));
        QCOMPARE(storage.rawDictionary().value(u"key"), QJsonValue(QStringLiteral("/wA=")));
        QCOMPARE(storage.rawDictionary().value(u"at"), QJsonValue(-1));
    }

    void nestedRecords()
    {
        RecordStorage storage(object(R"({"address": {"name": "home", "zip": 1}, "note": "x",
                                          "usages": [1, {"name": "a"}, "b", {"name": "c"}, null]})"));
        const std::optional<Entry> address = storage.value<Entry>(u"address");
        QVERIFY(address);
        QCOMPARE(address->name(), QStringLiteral("home"));
        QCOMPARE(storage.value<Entry>(u"note").has_value(), false);

        const QList<Entry> usages = storage.list<Entry>(u"usages");
        QCOMPARE(usages.size(), 2);
        QCOMPARE(usages[0].name(), QStringLiteral("a"));
        QCOMPARE(usages[1].name(), QStringLiteral("c"));
        storage.set(u"usages", usages);
        QCOMPARE(storage.rawDictionary().value(u"usages"), object(R"({"v": [{"name": "a"}, {"name": "c"}]})")["v"]);

        // A nested record is stored as its whole dictionary, keys it does not name included.
        storage.set(u"copy", *address);
        QCOMPARE(storage.rawDictionary().value(u"copy").toObject(), object(R"({"name": "home", "zip": 1})"));
        storage.set(u"address", std::optional<Entry>());
        QVERIFY(!storage.contains(u"address"));
        // The storage nests in itself, for inner records such as a meta entry's "data".
        QCOMPARE(storage.value<RecordStorage>(u"copy")->count(u"zip"), 1);
    }

    void optionalListsTellEmptyFromNone_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("size"); // -1: none

        QTest::newRow("empty array") << QStringLiteral(R"({"addresses": []})") << 0;
        QTest::newRow("object") << QStringLiteral(R"({"addresses": {}})") << -1;
        QTest::newRow("missing") << QStringLiteral(R"({})") << -1;
        QTest::newRow("text") << QStringLiteral(R"({"addresses": "home"})") << -1;
        QTest::newRow("two records and a text") << QStringLiteral(R"({"addresses": [{}, "x", {"city": "Oslo"}]})") << 2;
    }
    void optionalListsTellEmptyFromNone()
    {
        QFETCH(QString, json);
        QFETCH(int, size);
        RecordStorage storage(QJsonDocument::fromJson(json.toUtf8()).object());
        const std::optional<QList<Entry>> addresses = storage.value<QList<Entry>>(u"addresses");
        QCOMPARE(addresses ? int(addresses->size()) : -1, size);
        QCOMPARE(storage.list<Entry>(u"addresses").size(), std::max(size, 0));

        // Writing keeps the difference: an empty list is stored, none removes the key.
        storage.set(u"addresses", addresses);
        QCOMPARE(storage.contains(u"addresses"), size >= 0);
    }

    void listsOfUserIds()
    {
        const QString other = QStringLiteral("11111111-2222-4333-8444-555555555555");
        RecordStorage storage(QJsonObject {
            { QStringLiteral("favoritedBy"), QJsonArray { QStringLiteral("nope"), upperId, 7, other } } });
        const QList<MemberId> ids = storage.list<MemberId>(u"favoritedBy");
        QCOMPARE(ids.size(), 2);
        QCOMPARE(ids[0].uuidString(), lowerId);
        storage.set(u"favoritedBy", ids);
        QCOMPARE(storage.rawDictionary().value(u"favoritedBy"), QJsonValue(QJsonArray { lowerId, other }));
        QCOMPARE(RecordStorage(object(R"({"favoritedBy": "x"})")).list<MemberId>(u"favoritedBy").size(), 0);
    }

    void countsPerIdentifier()
    {
        using Counts = QMap<MemberId, qint64>;
        RecordStorage storage(QJsonObject { { QStringLiteral("usedBy"),
            QJsonObject { { upperId, 3 }, { QStringLiteral("not-a-user"), 9 },
                { QStringLiteral("11111111-2222-4333-8444-555555555555"), 1.5 } } } });
        const std::optional<Counts> counts = storage.value<Counts>(u"usedBy");
        QVERIFY(counts);
        QCOMPARE(counts->size(), 1);
        QCOMPARE(counts->value(MemberId(*LowercaseUUID::fromString(lowerId))), qint64(3));

        storage.set(u"usedBy", *counts);
        QCOMPARE(storage.rawDictionary().value(u"usedBy"), QJsonValue(QJsonObject { { lowerId, 3 } }));
        QCOMPARE(RecordStorage(object(R"({"usedBy": []})")).value<Counts>(u"usedBy"), std::nullopt);
    }

    void rawValueEnumerations()
    {
        RecordStorage storage(object(R"({"type": "office", "other": "Home", "number": 3, "alg": -7, "algText": "-7",
                                          "algFraction": -7.5})"));
        QCOMPARE(storage.value<StorageTestPlace>(u"type"), StorageTestPlace::office);
        QCOMPARE(storage.value<StorageTestPlace>(u"other"), std::nullopt);
        QCOMPARE(storage.value<StorageTestPlace>(u"number"), std::nullopt);
        // An unknown number reads as the fallback case; a number's text or a fraction is no raw value.
        QCOMPARE(storage.value<StorageTestAlgorithm>(u"alg"), StorageTestAlgorithm::minusSeven);
        QCOMPARE(storage.value<StorageTestAlgorithm>(u"number"), StorageTestAlgorithm::unsupported);
        QCOMPARE(storage.value<StorageTestAlgorithm>(u"algText"), std::nullopt);
        QCOMPARE(storage.value<StorageTestAlgorithm>(u"algFraction"), std::nullopt);

        storage.set(u"type", StorageTestPlace::home);
        storage.set(u"alg", StorageTestAlgorithm::unsupported);
        QCOMPARE(storage.rawDictionary().value(u"type"), QJsonValue(QStringLiteral("home")));
        QCOMPARE(storage.rawDictionary().value(u"alg"), QJsonValue(0));
    }
};

QTEST_GUILESS_MAIN(TestRecordStorage)
#include "TestRecordStorage.moc"
