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

    // Qt's reader drops a U+FEFF that opens a string; the coder must bring it back whole, from its own
    // text and from text other writers wrote with raw marks (kept inside strings, a document mark
    // skipped).
    void textsOpeningWithUFEFFSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonValue>("expected");
        const QString mark(QChar(0xFEFF));
        const QByteArray raw("\xEF\xBB\xBF");
        // Texts with U+FEFF where `raw` or `mark` stands in `parts`.
        const auto bytes = [&raw](std::initializer_list<QByteArrayView> parts) {
            QByteArray joined;
            for (const QByteArrayView part : parts) {
                joined += part.isNull() ? QByteArrayView(raw) : part;
            }
            return joined;
        };
        const auto text = [&mark](std::initializer_list<QStringView> parts) {
            QString joined;
            for (const QStringView part : parts) {
                joined += part.isNull() ? QStringView(mark) : part;
            }
            return joined;
        };
        const QByteArrayView r;
        const QStringView m;
        QTest::newRow("a document mark, marks opening a key and a value, one inside")
            << bytes({ r, "{\"", r, "key\":\"", r, "value\",\"mid\":\"a", r, "\"}" })
            << QJsonValue(
                   QJsonObject { { text({ m, u"key" }), text({ m, u"value" }) }, { u"mid"_qs, text({ u"a", m }) } });
        QTest::newRow("after an escaped quote, then opening the next string")
            << bytes({ "[\"a\\\"", r, "\",\"", r, "\"]" }) << QJsonValue(QJsonArray { text({ u"a\"", m }), mark });
        QTest::newRow("after an escaped backslash and an escaped quote")
            << bytes({ "[\"\\\\\\\"", r, "x\"]" }) << QJsonValue(QJsonArray { text({ u"\\\"", m, u"x" }) });
        QTest::newRow("opening a string after one that ends in an escaped backslash")
            << bytes({ "[\"\\\\\",\"", r, "x\"]" }) << QJsonValue(QJsonArray { u"\\"_qs, text({ m, u"x" }) });
        QTest::newRow("two opening one string")
            << bytes({ "[\"", r, r, "x\"]" }) << QJsonValue(QJsonArray { text({ m, m, u"x" }) });
        QTest::newRow("a bare string") << bytes({ "\"", r, "x\"" }) << QJsonValue(text({ m, u"x" }));

        // Thousands of keys and values opening with a mark, with marks after escaped quotes among them.
        QByteArray many = "{";
        QJsonObject manyRead;
        for (int n = 0; n < 3000; ++n) {
            const QByteArray number = QByteArray::number(n);
            const QString written = QString::number(n);
            many += bytes(
                { n > 0 ? "," : "", "\"", r, "k", number, "\":[\"", r, number, "\",\"\\\"", r, "\",\"", r, "\"]" });
            manyRead.insert(text({ m, u"k", written }), QJsonArray { text({ m, written }), text({ u"\"", m }), mark });
        }
        many += '}';
        QTest::newRow("many keys and values") << many << QJsonValue(manyRead);
    }
    void textsOpeningWithUFEFFSurviveTheRoundTrip()
    {
        QFETCH(QByteArray, text);
        QFETCH(QJsonValue, expected);
        QCOMPARE(json::parse(text), expected);
        QCOMPARE(json::parse(json::toBytes(expected)), expected);
    }

    void recordsKeepTextsOpeningWithUFEFF()
    {
        const QString mark(QChar(0xFEFF));
        const Note note { QString(mark + u"Plans"_qs), 3, Flavour::sweet, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) };
        QCOMPARE(json::decodeFromBytes<Note>(json::encodeToBytes(note)).title, note.title);
        // Between values a mark is no blank.
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            json::parse("{\"a\":\xEF\xBB\xBF"
                        "1}"));
    }

    // A text whose one value is no object or list is read as that value, blanks around it; anything
    // more after it is no JSON.
    void bareValuesAreReadWithNothingAfterThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonValue>("expected"); // undefined: refused
        QTest::newRow("a number among blanks") << QByteArray(" \n 12.5e1\t ") << QJsonValue(125);
        QTest::newRow("a string with an escaped quote") << QByteArray("\"a\\\" b\"  ") << QJsonValue(u"a\" b"_qs);
        QTest::newRow("a literal") << QByteArray("false") << QJsonValue(false);
        QTest::newRow("null") << QByteArray("null") << QJsonValue();
        const QJsonValue refused(QJsonValue::Undefined);
        QTest::newRow("two numbers") << QByteArray("1 2") << refused;
        QTest::newRow("a number and a comma") << QByteArray("1,") << refused;
        QTest::newRow("a string and a byte after blanks")
            << QByteArray(QByteArray("\"a\"") + QByteArray(4096, ' ') + "x") << refused;
        QTest::newRow("an unended string") << QByteArray("\"a") << refused;
        QTest::newRow("a bracket after a number") << QByteArray("1]") << refused;
        QTest::newRow("nothing but blanks") << QByteArray("  ") << refused;
        QTest::newRow("a list and a byte after blanks")
            << QByteArray(QByteArray("[1]") + QByteArray(4096, ' ') + "x") << refused;
    }
    void bareValuesAreReadWithNothingAfterThem()
    {
        QFETCH(QByteArray, text);
        QFETCH(QJsonValue, expected);
        if (expected.isUndefined()) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, json::parse(text));
        } else {
            QCOMPARE(json::parse(text), expected);
        }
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
