#include <QTest>

#include "core/Foundation/JsonCoding.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/JsonKeys.h"

using namespace quillmar;

namespace {

enum class Shade : int { unknown = -1, pale = 1, deep = 2 };
enum class Flavour : int { sweet = 10, sour = 20 };
enum class Verb { fetch, store };

} // namespace

template <>
inline constexpr auto quillmar::enumTable<Shade> = makeEnumTable<Shade, int>(u"Shade",
    { { Shade::unknown, -1, u"Unknown" }, { Shade::pale, 1, u"Pale" }, { Shade::deep, 2, u"Deep" } }, Shade::unknown);
template <>
inline constexpr auto quillmar::enumTable<Flavour> = makeEnumTable<Flavour, int>(
    u"Flavour", { { Flavour::sweet, 10 }, { Flavour::sour, 20 } });
template <>
inline constexpr auto quillmar::enumTable<Verb> = makeEnumTable<Verb, QStringView>(
    u"Verb", { { Verb::fetch, u"fetch-item" }, { Verb::store, u"store-item" } });

namespace {

struct Note {
    QString title;
    std::optional<int> pages;
    Flavour flavour = Flavour::sweet;
    QDateTime written;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"title", &Note::title }, json::Field { u"pages", &Note::pages },
            json::Field { u"flavour", &Note::flavour },
            json::Field { u"written", &Note::written, json::DateEncoding::MillisecondsSince1970 } };
    }
};

} // namespace

class TestDeclaredRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldTableWritesEachKeyOnceAndLeavesEmptyOptionalsOut()
    {
        const QDateTime written = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        const QJsonObject object = json::encode(Note { u"Plans"_qs, std::nullopt, Flavour::sour, written }).toObject();

        QCOMPARE(test::sortedKeys(object), (QStringList { u"flavour"_qs, u"title"_qs, u"written"_qs }));
        QCOMPARE(object.value(u"flavour").toInt(), 20);
        // The field's own date form wins over the default seconds since 2001.
        QCOMPARE(object.value(u"written").toInteger(), 1'700'000'000'123);

        const Note read = json::decode<Note>(object);
        QCOMPARE(read.title, u"Plans"_qs);
        QCOMPARE(read.pages, std::nullopt);
        QCOMPARE(read.flavour, Flavour::sour);
        QCOMPARE(read.written, written);
    }

    void fieldTableFailsTheRecordOnAMissingOrBadValue_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("message");
        const QJsonObject good { { u"title"_qs, u"T"_qs }, { u"flavour"_qs, 10 }, { u"written"_qs, 0 } };
        QJsonObject noTitle = good;
        noTitle.remove(u"title"_qs);
        QJsonObject badFlavour = good;
        badFlavour.insert(u"flavour"_qs, 30);
        QJsonObject badPages = good;
        badPages.insert(u"pages"_qs, u"many"_qs);
        QTest::newRow("missing key") << noTitle << u"keyNotFound"_qs;
        QTest::newRow("unknown raw value") << badFlavour << u"Cannot initialize Flavour from invalid Int value 30"_qs;
        QTest::newRow("bad optional value") << badPages << u"pages"_qs;
    }
    void fieldTableFailsTheRecordOnAMissingOrBadValue()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, message);
        try {
            json::decode<Note>(object);
            QFAIL("the record decoded");
        } catch (const DecodingError& error) {
            QVERIFY2(error.userMessage().contains(message), qPrintable(error.userMessage()));
        }
    }

    void enumTableLooksUpRawValuesTextsAndFallbacks()
    {
        QCOMPARE(rawValue(Shade::deep), 2);
        QCOMPARE(enumFromRawValue<Shade>(1), Shade::pale);
        QCOMPARE(enumFromRawValue<Shade>(7), Shade::unknown);
        QCOMPARE(enumFromRawValue<Flavour>(7), std::nullopt);
        QCOMPARE(enumText(Shade::pale), u"Pale"_qs);
        QCOMPARE(enumFromText<Shade>(u"Deep"), Shade::deep);
        QCOMPARE(allCases<Flavour>(), (std::array { Flavour::sweet, Flavour::sour }));

        // With a fallback case an unknown raw value reads as it instead of failing.
        QCOMPARE(json::decode<Shade>(QJsonValue(9)), Shade::unknown);
        QCOMPARE(json::encode(Verb::store), QJsonValue(u"store-item"_qs));
        QCOMPARE(json::decode<Verb>(QJsonValue(u"fetch-item"_qs)), Verb::fetch);
        QVERIFY_THROWS_EXCEPTION(DecodingError, json::decode<Verb>(QJsonValue(u"drop-item"_qs)));
    }

    void textsOpeningWithUFEFFSurviveTheRoundTrip()
    {
        // Qt's reader drops a U+FEFF that opens a string; the coder's text must bring it back whole.
        const QString mark(QChar(0xFEFF));
        const Note note { QString(mark + u"Plans"_qs), 3, Flavour::sweet, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) };
        const QByteArray bytes = json::encodeToBytes(note);
        QCOMPARE(json::decodeFromBytes<Note>(bytes).title, note.title);

        const QJsonObject keyed { { QString(mark + u"key"_qs), QString(mark + u"value"_qs) },
            { u"mid"_qs, QString(u"a"_qs + mark) } };
        const QJsonObject read = json::parse(json::toBytes(keyed)).toObject();
        QCOMPARE(read, keyed);

        // Text written by other writers: raw marks inside strings are kept, a document mark is skipped.
        const QByteArray raw = "\xEF\xBB\xBF{\"\xEF\xBB\xBFkey\":\"\xEF\xBB\xBFvalue\",\"mid\":\"a\xEF\xBB\xBF\"}";
        QCOMPARE(json::parse(raw).toObject(), keyed);
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            json::parse("{\"a\":\xEF\xBB\xBF"
                        "1}"));
        // After an escaped quote the mark is inside a string already.
        QCOMPARE(json::parse("[\"a\\\"\xEF\xBB\xBF\",\"\xEF\xBB\xBF\"]").toArray(),
            (QJsonArray { QString(u"a\""_qs + mark), mark }));
    }

    void settingsStoreKeepsTabledEnumsByRawValue()
    {
        platform::MemorySettingsStore store(u"suite"_qs);
        constexpr platform::SettingKey<Flavour> key { u"flavour", Flavour::sweet };
        store.setValue(key, Flavour::sour);
        QCOMPARE(store.rawValue(u"flavour"_qs).toLongLong(), 20);
        QCOMPARE(store.value(key), Flavour::sour);
        store.setRawValue(u"flavour"_qs, 99);
        QCOMPARE(store.value(key), Flavour::sweet);
    }
};

QTEST_GUILESS_MAIN(TestDeclaredRecords)
#include "TestDeclaredRecords.moc"
