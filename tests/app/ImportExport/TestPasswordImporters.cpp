#include <QTest>

#include <random>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "app/ImportExport/CSVImporter.h"
#include "app/ImportExport/CsvReader.h"
#include "app/ImportExport/DashlaneJSONImporter.h"
#include "app/ImportExport/PasswordImporterError.h"
#include "app/ImportExport/QuillmarJSONImporter.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/VaultObject.h"
#include "tests/support/LogLines.h"

using namespace quillmar;

namespace {

const QDateTime Now = QDateTime::fromString(u"2026-12-14T12:00:00Z"_qs, Qt::ISODate);

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

QList<ImportedPassword> importCsv(const QByteArray& text)
{
    return CSVImporter(text, Now).importPasswords();
}

ImportedPassword entry(const QString& username, const QString& password, const QStringList& urls,
    std::optional<QString> otp = std::nullopt, std::optional<bool> archived = std::nullopt)
{
    ImportedPassword imported;
    imported.username = username;
    imported.password = password;
    imported.urls = urls;
    imported.OTPAuth = std::move(otp);
    imported.archived = archived;
    return imported;
}

ExistingCredential item(
    const QString& username, const QString& password, const QStringList& addresses, bool hasOTPAuth = false)
{
    return ExistingCredential { username, password, addresses, hasOTPAuth, nullptr };
}

// An entry is read from JSON, never written as JSON.
static_assert(json::DecodableRecord<ImportedPassword> && !json::Encodable<ImportedPassword>);

const QByteArray FullEntryJson = R"({"title": "Mail", "username": "ann", "password": "pw",)"
                                 R"( "urls": ["https://a.com", "b.com"], "OTPAuth": "otpauth://totp/a", "note": "n",)"
                                 R"( "favorited": true, "archived": false, "created": 0, "updated": 60,)"
                                 R"( "lastUsed": 120, "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})";

// The full entry with `key` taken out and, when given, `replacement` put in under `newKey`.
QByteArray entryJsonWith(
    const QString& key, const QString& newKey = {}, const QJsonValue& replacement = QJsonValue::Undefined)
{
    QJsonObject object = QJsonDocument::fromJson(FullEntryJson).object();
    const QJsonValue old = object.take(key);
    if (!newKey.isEmpty()) {
        object.insert(newKey, replacement.isUndefined() ? old : replacement);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Error& error) {
        return error.userMessage();
    }
    return u"<no failure>"_qs;
}

} // namespace

Q_DECLARE_METATYPE(QList<QStringList>)

// Reading password files (CSV and the two JSON formats), sorting their entries against the vault's
// items, and turning a new entry into a vault item.
class TestPasswordImporters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void csvReaderSplitsRecordsAndCells_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QStringList>>("records");
        using Records = QList<QStringList>;
        QTest::newRow("byte-order mark dropped")
            << QByteArray("\xEF\xBB\xBFurl,b\n1,2") << Records { { "url", "b" }, { "1", "2" } };
        QTest::newRow("quoted comma and doubled quote")
            << QByteArray("a,\"b,\"\"c\"\"\"\n") << Records { { "a", "b,\"c\"" } };
        QTest::newRow("quoted LF and CRLF kept")
            << QByteArray("\"x\ny\",\"p\r\nq\"\r\n") << Records { { "x\ny", "p\r\nq" } };
        QTest::newRow("CRLF and CR ends") << QByteArray("a\r\nb\rc") << Records { { "a" }, { "b" }, { "c" } };
        QTest::newRow("blank lines skipped") << QByteArray("a\n\n\r\nb\n\n\n") << Records { { "a" }, { "b" } };
        QTest::newRow("spaces kept") << QByteArray("   \n a , b ") << Records { { "   " }, { " a ", " b " } };
        QTest::newRow("empty cells") << QByteArray(",,,") << Records { { "", "", "", "" } };
        QTest::newRow("invalid UTF-8 replaced")
            << QByteArray("a\xFF") << Records { { QStringLiteral("a") + QChar(QChar::ReplacementCharacter) } };
        QTest::newRow("empty text") << QByteArray() << Records {};
        QTest::newRow("record across slices")
            << QByteArray(QByteArray(65535, 'a') + "\r\nb,\"" + QByteArray(70000, 'c') + "\"")
            << Records { { QString(65535, u'a') }, { u"b"_qs, QString(70000, u'c') } };
    }

    void csvReaderSplitsRecordsAndCells()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(CsvReader::read(text), records);
    }

    void csvReaderRefusesStrayQuotesWithTheirLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("quote inside an unquoted cell")
            << QByteArray("url,username,password\na,b\"c,d\n") << u"The file is not valid CSV (line 2)"_qs;
        QTest::newRow("text after a closing quote")
            << QByteArray("a\nb\n\"c\"d,e\n") << u"The file is not valid CSV (line 3)"_qs;
        QTest::newRow("unterminated quote: the line its record began on")
            << QByteArray("a\n\"b\nc\nd") << u"The file is not valid CSV (line 2)"_qs;
        // The file is read in slices of 64 KiB: a line's end split between two is still one end.
        QTest::newRow("CRLF split between slices")
            << QByteArray(QByteArray(65535, 'a') + "\r\nb\nc\"d\n") << u"The file is not valid CSV (line 3)"_qs;
        QTest::newRow("CR ending a slice")
            << QByteArray(QByteArray(65535, 'a') + "\rb\nc\"d\n") << u"The file is not valid CSV (line 3)"_qs;
        QTest::newRow("line longer than a slice")
            << QByteArray(QByteArray(150000, 'a') + "\nb\"c") << u"The file is not valid CSV (line 2)"_qs;
        QTest::newRow("quoted line break across slices")
            << QByteArray("x\n\"" + QByteArray(70000, 'a') + "\r\nb\"\ny\"z")
            << u"The file is not valid CSV (line 4)"_qs;
        QTest::newRow("unterminated quote across slices: the line its record began on")
            << QByteArray("x\n\"" + QByteArray(70000, 'a') + "\r\nb\nc") << u"The file is not valid CSV (line 2)"_qs;
    }

    void csvReaderRefusesStrayQuotesWithTheirLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QCOMPARE(failureOf([&] { CsvReader::read(text); }), message);
    }

    void csvHeadersFindTheirColumns_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("username");
        QTest::newRow("aliases in any case")
            << QByteArray("USERNAME,PWD,Website\nann,pw,a.com") << QString() << u"ann"_qs;
        QTest::newRow("login name") << QByteArray("Login Name,password,url\nann,pw,a.com") << QString() << u"ann"_qs;
        QTest::newRow("later header wins")
            << QByteArray("login,username,password,url\nx,ann,pw,a.com") << QString() << u"ann"_qs;
        QTest::newRow("space before url")
            << QByteArray("username,password, url\nann,pw,a.com") << u"Not Enough Field"_qs << QString();
        QTest::newRow("no address column")
            << QByteArray("username,password,title,notes\nann,pw,t,n") << u"Not Enough Field"_qs << QString();
        QTest::newRow("no header at all") << QByteArray("\n\n") << u"Invalid File Format"_qs << QString();
        QTest::newRow("stray quote") << QByteArray("username,password,url\n\"a\"b,c,d")
                                     << u"The file is not valid CSV (line 2)"_qs << QString();
    }

    void csvHeadersFindTheirColumns()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failure);
        QFETCH(QString, username);
        if (!failure.isEmpty()) {
            QCOMPARE(failureOf([&] { CSVImporter(text, Now); }), failure);
            return;
        }
        const auto entries = importCsv(text);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].username, username);
        QCOMPARE(entries[0].password, u"pw"_qs);
        QCOMPARE(entries[0].urls, QStringList { u"a.com"_qs });
    }

    void csvRowGivesItsEntry()
    {
        const auto entries = importCsv("Title,URL,Login Name,PWD,Notes,fav,archived,timeCreated\n"
                                       "Example,https://example.com,alice,secret,,yes,,1700000000");
        QCOMPARE(entries.size(), 1);
        const ImportedPassword& found = entries[0];
        QCOMPARE(found.title, u"Example"_qs);
        QCOMPARE(found.urls, QStringList { u"https://example.com"_qs });
        QCOMPARE(found.username, u"alice"_qs);
        QCOMPARE(found.password, u"secret"_qs);
        QCOMPARE(found.note, std::nullopt);
        QCOMPARE(found.favorited, true);
        QCOMPARE(found.archived, std::nullopt);
        QCOMPARE(found.created, utc("2023-11-14T22:13:20Z"));
        QCOMPARE(found.OTPAuth, std::nullopt);
        // The header is the user's own text.
        QCOMPARE(test::logLines(u"Importer"), QStringList { u"Found columns: <private>"_qs });
        // Every call gives fresh ids.
        QVERIFY(importCsv("url,username,password\na,b,c")[0].id != importCsv("url,username,password\na,b,c")[0].id);
    }

    void csvRowsOfEveryShape()
    {
        const auto entries = importCsv("title,url,username,password,note\n"
                                       "\n"
                                       ",,,,\n"
                                       "   \n"
                                       "T,,bob\n"
                                       "T,u,bob,pw,n,extra,cells\n"
                                       ",x,\"a,b\",\"p\"\"q\",\"line\r\nnext\"\n"
                                       "\n\n");
        QCOMPARE(entries.size(), 4);
        // A line of spaces is one cell: the title.
        QCOMPARE(entries[0].title, u"   "_qs);
        QCOMPARE(entries[0].urls, QStringList {});
        QCOMPARE(entries[0].username, QString());
        // A short row lacks its missing cells; an empty url cell is still an address.
        QCOMPARE(entries[1].urls, QStringList { QString() });
        QCOMPARE(entries[1].password, QString());
        QCOMPARE(entries[1].note, std::nullopt);
        QCOMPARE(entries[2].note, u"n"_qs);
        QCOMPARE(entries[3].title, std::nullopt);
        QCOMPARE(entries[3].username, u"a,b"_qs);
        QCOMPARE(entries[3].password, u"p\"q"_qs);
        QCOMPARE(entries[3].note, u"line\r\nnext"_qs);
        QCOMPARE(importCsv("username,password,url").size(), 0);
    }

    // A file past the import's limits is refused whole, and reading stops there.
    void csvFilesPastTheLimitsAreRefused()
    {
        QByteArray text = "url,username,password\n";
        text.reserve(text.size() + (PasswordImporter::MaxEntries + 1) * 6);
        for (qsizetype i = 0; i < PasswordImporter::MaxEntries; ++i) {
            text += "h,u,p\n";
        }
        // Blank rows are rows too.
        text.replace(text.size() - 6, 6, ",,,\n");
        QCOMPARE(importCsv(text).size(), PasswordImporter::MaxEntries - 1);
        QCOMPARE(failureOf([&] { CSVImporter(text + "h,u,p\n", Now); }),
            u"The file has more than 100,000 entries, more than a password file holds. Nothing was imported."_qs);

        // So is a file with one cell longer than a note can be, which would cost many times its size.
        const QByteArray note(PasswordImporter::MaxCellBytes, 'n');
        QCOMPARE(importCsv("url,username,password,note\na,b,c,\"" + note + "\"\n")[0].note->size(), note.size());
        QCOMPARE(failureOf([&] { CSVImporter("url,username,password,note\na,b,c,\"\n" + note + "n\"\n", Now); }),
            u"A cell on line 3 is longer than 1024 KiB, more than a password file holds. Nothing was imported."_qs);

        // The byte limit holds also where the size is not known beforehand.
        QBuffer input;
        input.setData(QByteArray(1024 * 1024, 'a') + "\n");
        input.open(QIODevice::ReadOnly);
        qsizetype cells = 0;
        const CsvReader::Sink counting { [&cells](qsizetype, QByteArrayView) { ++cells; }, [] { return true; } };
        QCOMPARE(failureOf([&] { CsvReader::read(input, counting, 1024 * 1024); }),
            u"The file is larger than 1 MiB, more than a password file holds. Nothing was imported."_qs);
        QCOMPARE(cells, 0);
    }

    void csvBooleans_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<std::optional<bool>>("value");
        for (const char* text : { "true", "TRUE", "Yes", "1", " t", "01", "-1" }) {
            QTest::addRow("%s", text) << QString::fromLatin1(text) << std::optional<bool>(true);
        }
        for (const char* text : { "false", "no", "0", "x" }) {
            QTest::addRow("%s", text) << QString::fromLatin1(text) << std::optional<bool>(false);
        }
        QTest::newRow("empty") << QString() << std::optional<bool>();
    }

    void csvBooleans()
    {
        QFETCH(QString, cell);
        QFETCH(std::optional<bool>, value);
        const auto entries = importCsv("url,username,password,favorite\na,b,c," + cell.toUtf8());
        QCOMPARE(entries[0].favorited, value);
    }

    void csvTimestamps_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QDateTime>("date");
        QTest::newRow("seconds") << u"1700000000"_qs << utc("2023-11-14T22:13:20Z");
        QTest::newRow("milliseconds") << u"1700000000000"_qs << utc("2023-11-14T22:13:20Z");
        QTest::newRow("milliseconds with a fraction") << u"1700000000123"_qs << utc("2023-11-14T22:13:20.123Z");
        QTest::newRow("negative seconds") << u"-60"_qs << utc("1969-12-31T23:59:00Z");
        QTest::newRow("decimal point") << u"1.5"_qs << QDateTime();
        QTest::newRow("leading space") << u" 1700000000"_qs << QDateTime();
        QTest::newRow("written date") << u"2023-01-01"_qs << QDateTime();
        QTest::newRow("beyond 64 bits") << u"99999999999999999999"_qs << QDateTime();
    }

    void csvTimestamps()
    {
        QFETCH(QString, cell);
        QFETCH(QDateTime, date);
        const auto entries = importCsv("url,username,password,timePasswordChanged\na,b,c," + cell.toUtf8());
        QCOMPARE(entries[0].updated.value_or(QDateTime()), date);
    }

    void csvReadsItsOwnExport()
    {
        const auto entries = importCsv("title,url,username,password,OTPAuth,note,favorited,archived,created,updated,"
                                       "lastUsed\nex,https://e.com,bob,pw,otpauth://totp/x,n,true,false,1,-1000,");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].OTPAuth, u"otpauth://totp/x"_qs);
        QCOMPARE(entries[0].archived, false);
        // Its time columns are not among the names read.
        QCOMPARE(entries[0].created, std::nullopt);
    }

    void entryReadFromJson()
    {
        const auto read
            = [](const QByteArray& text) { return ImportedPassword::fromJson(QJsonDocument::fromJson(text).object()); };
        const ImportedPassword entry = read(FullEntryJson);
        QCOMPARE(entry.title, u"Mail"_qs);
        QCOMPARE(entry.username, u"ann"_qs);
        QCOMPARE(entry.password, u"pw"_qs);
        QCOMPARE(entry.urls, QStringList({ u"https://a.com"_qs, u"b.com"_qs }));
        QCOMPARE(entry.OTPAuth, u"otpauth://totp/a"_qs);
        QCOMPARE(entry.note, u"n"_qs);
        QCOMPARE(entry.favorited, true);
        QCOMPARE(entry.archived, false);
        QCOMPARE(entry.created, utc("2001-01-01T00:00:00Z"));
        QCOMPARE(entry.updated, utc("2001-01-01T00:01:00Z"));
        QCOMPARE(entry.lastUsed, utc("2001-01-01T00:02:00Z"));
        QCOMPARE(entry.id, QUuid(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_qs));

        // Dates follow the decoder in use.
        {
            const json::OptionsScope scope(json::DateEncoding::MillisecondsSince1970);
            QCOMPARE(read(FullEntryJson).updated, utc("1970-01-01T00:00:00.060Z"));
        }

        // Only the four required keys: the rest is absent, and so is what is null.
        const QByteArray bare = R"({"username": "", "password": "", "urls": [], "title": null, "favorited": null,)"
                                R"( "id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})";
        const ImportedPassword minimal = read(bare);
        QCOMPARE(minimal.title, std::nullopt);
        QCOMPARE(minimal.favorited, std::nullopt);
        QCOMPARE(minimal.created, std::nullopt);
        QCOMPARE(minimal.urls, QStringList());

        // Equal entries hash alike; every member counts, the identity too.
        QCOMPARE(qHash(read(FullEntryJson)), qHash(entry));
        ImportedPassword other = entry;
        other.id = QUuid::createUuid();
        QVERIFY(other != entry);
        QCOMPARE(QSet<ImportedPassword>({ entry, other, read(FullEntryJson) }).size(), 2);
    }

    void entryJsonThatFailsOrDropsAKey_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        QTest::newRow("no username") << entryJsonWith(u"username"_qs) << false;
        QTest::newRow("no password") << entryJsonWith(u"password"_qs) << false;
        QTest::newRow("no urls") << entryJsonWith(u"urls"_qs) << false;
        QTest::newRow("no id") << entryJsonWith(u"id"_qs) << false;
        QTest::newRow("Username") << entryJsonWith(u"username"_qs, u"Username"_qs) << false;
        QTest::newRow("URLs") << entryJsonWith(u"urls"_qs, u"URLs"_qs) << false;
        QTest::newRow("ID") << entryJsonWith(u"id"_qs, u"ID"_qs) << false;
        QTest::newRow("null password") << entryJsonWith(u"password"_qs, u"password"_qs, QJsonValue::Null) << false;
        QTest::newRow("urls a text") << entryJsonWith(u"urls"_qs, u"urls"_qs, u"https://a.com"_qs) << false;
        QTest::newRow("urls holding a number")
            << entryJsonWith(u"urls"_qs, u"urls"_qs, QJsonArray({ u"a.com"_qs, 1 })) << false;
        QTest::newRow("id not a UUID") << entryJsonWith(u"id"_qs, u"id"_qs, u"e621e1f8"_qs) << false;
        QTest::newRow("id in braces") << entryJsonWith(u"id"_qs, u"id"_qs, u"{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"_qs)
                                      << false;
        QTest::newRow("username a number") << entryJsonWith(u"username"_qs, u"username"_qs, 7) << false;
        QTest::newRow("favorited a text") << entryJsonWith(u"favorited"_qs, u"favorited"_qs, u"true"_qs) << false;
        QTest::newRow("created a text") << entryJsonWith(u"created"_qs, u"created"_qs, u"2020-01-01T00:00:00Z"_qs)
                                        << false;
        QTest::newRow("note a number") << entryJsonWith(u"note"_qs, u"note"_qs, 1) << false;
        // An optional key in another letter case is another key: the entry reads without it.
        QTest::newRow("Title") << entryJsonWith(u"title"_qs, u"Title"_qs) << true;
        QTest::newRow("otpAuth") << entryJsonWith(u"OTPAuth"_qs, u"otpAuth"_qs) << true;
        QTest::newRow("LastUsed") << entryJsonWith(u"lastUsed"_qs, u"LastUsed"_qs) << true;
    }

    void entryJsonThatFailsOrDropsAKey()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        if (!reads) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, ImportedPassword::fromJson(object));
            return;
        }
        ImportedPassword expected = ImportedPassword::fromJson(QJsonDocument::fromJson(FullEntryJson).object());
        expected.title.reset();
        expected.OTPAuth.reset();
        expected.lastUsed.reset();
        const ImportedPassword entry = ImportedPassword::fromJson(object);
        // Exactly the renamed key is lost.
        QCOMPARE(int(!entry.title) + int(!entry.OTPAuth) + int(!entry.lastUsed), 1);
        ImportedPassword withoutThem = entry;
        withoutThem.title.reset();
        withoutThem.OTPAuth.reset();
        withoutThem.lastUsed.reset();
        QVERIFY(withoutThem == expected);
    }

    void dashlaneCredentials()
    {
        const QByteArray text = R"({"other": 1, "AUTHENTIFIANT": [)"
                                R"({"login": "", "email": "a@x.com", "domain": "a.com", "password": "p1"},)"
                                R"({"email": "b@x.com", "domain": "b.com", "password": "p2"},)"
                                R"({"domain": "c.com", "password": "p3"},)"
                                R"({"login": null, "email": "d@x.com", "domain": "d.com", "password": "p4"}]})";
        const auto entries = DashlaneJSONImporter(text).importPasswords();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].username, QString());
        QCOMPARE(entries[0].urls, QStringList { u"a.com"_qs });
        QCOMPARE(entries[1].username, u"b@x.com"_qs);
        QCOMPARE(entries[1].password, u"p2"_qs);
        QCOMPARE(entries[1].title, std::nullopt);
        QCOMPARE(entries[2].username, u"d@x.com"_qs);
        QCOMPARE(DashlaneJSONImporter(R"({"AUTHENTIFIANT": []})").importPasswords().size(), 0);
    }

    void ownFormatEntries()
    {
        const QByteArray text = R"([{"username": "u", "password": "p", "Url": "Mail",)"
                                R"( "urls": ["https://a.com", "https://b.com"]},)"
                                R"( {"username": "v", "password": "q", "Url": "", "urls": []}])";
        const auto entries = QuillmarJSONImporter(text).importPasswords();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].title, u"Mail"_qs);
        QCOMPARE(entries[0].urls, QStringList({ u"https://a.com"_qs, u"https://b.com"_qs }));
        QCOMPARE(entries[1].urls, QStringList {});
    }

    void jsonFilesThatFail_data()
    {
        QTest::addColumn<bool>("dashlane");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("dashlane without domain")
            << true << QByteArray(R"({"AUTHENTIFIANT": [{"login": "a", "password": "p"}]})");
        QTest::newRow("dashlane without password")
            << true << QByteArray(R"({"AUTHENTIFIANT": [{"login": "a", "domain": "d"}]})");
        QTest::newRow("dashlane without the list") << true << QByteArray(R"({"credentials": []})");
        QTest::newRow("dashlane array at the top") << true << QByteArray(R"([])");
        QTest::newRow("own format with url for Url")
            << false << QByteArray(R"([{"username": "u", "password": "p", "url": "M", "urls": []}])");
        QTest::newRow("own format object at the top") << false << QByteArray(R"({"username": "u"})");
        QTest::newRow("own format null password")
            << false << QByteArray(R"([{"username": "u", "password": null, "Url": "M", "urls": []}])");
        QTest::newRow("not JSON") << false << QByteArray("username,password");
    }

    void jsonFilesThatFail()
    {
        QFETCH(bool, dashlane);
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, dashlane ? void(DashlaneJSONImporter(text)) : void(QuillmarJSONImporter(text)));
    }

    void sortingAgainstTheVault_data()
    {
        QTest::addColumn<QList<ExistingCredential>>("existing");
        QTest::addColumn<QList<ImportedPassword>>("imported");
        // One letter per entry: s skipped as archived, j skipped with neither a website nor a password,
        // n new, d duplicated, u updated.
        QTest::addColumn<QString>("lists");
        const QList<ExistingCredential> one { item(
            u"ann"_qs, u"pw"_qs, { u"Mail"_qs, u"https://mail.example.com"_qs }) };
        const QString otp = u"otpauth://totp/a?secret=JBSWY3DP"_qs;
        QTest::newRow("archived skipped even when matching")
            << one << QList { entry(u"ann"_qs, u"pw"_qs, { u"mail.example.com"_qs }, otp, true) } << u"s"_qs;
        QTest::newRow("no urls is new") << one << QList { entry(u"ann"_qs, u"pw"_qs, {}) } << u"n"_qs;
        QTest::newRow("username case differs")
            << one << QList { entry(u"Ann"_qs, u"pw"_qs, { u"https://mail.example.com"_qs }) } << u"n"_qs;
        QTest::newRow("password differs")
            << one << QList { entry(u"ann"_qs, u"pw2"_qs, { u"https://mail.example.com"_qs }) } << u"n"_qs;
        QTest::newRow("host case differs")
            << one << QList { entry(u"ann"_qs, u"pw"_qs, { u"https://MAIL.Example.com/login"_qs }) } << u"d"_qs;
        QTest::newRow("other host of the site")
            << one << QList { entry(u"ann"_qs, u"pw"_qs, { u"https://www.example.com"_qs }) } << u"n"_qs;
        QTest::newRow("label text matches only itself")
            << one << QList { entry(u"ann"_qs, u"pw"_qs, { u"Mail"_qs }) } << u"d"_qs;
        QTest::newRow("match bringing a set-up is an update, once")
            << one
            << QList { entry(u"ann"_qs, u"pw"_qs, { u"mail.example.com"_qs }, otp),
                   entry(u"ann"_qs, u"pw"_qs, { u"mail.example.com"_qs }, otp) }
            << u"ud"_qs;
        QTest::newRow("item with a set-up keeps it")
            << QList { item(u"ann"_qs, u"pw"_qs, { u"https://a.com"_qs }, true) }
            << QList { entry(u"ann"_qs, u"pw"_qs, { u"a.com"_qs }, otp) } << u"d"_qs;
        QTest::newRow("first matching item decides")
            << QList { item(u"ann"_qs, u"pw"_qs, { u"https://a.com"_qs }, true),
                   item(u"ann"_qs, u"pw"_qs, { u"https://a.com"_qs }, false) }
            << QList { entry(u"ann"_qs, u"pw"_qs, { u"a.com"_qs }, otp) } << u"d"_qs;
        QTest::newRow("neither website nor password")
            << QList<ExistingCredential> {}
            << QList { entry(u"ann"_qs, QString(), {}), entry(QString(), QString(), { QString() }),
                   entry(QString(), QString(), { u" \t"_qs, QString() }) }
            << u"jjj"_qs;
        QTest::newRow("neither, even matching an item or archived")
            << QList { item(u"ann"_qs, QString(), { u"Mail"_qs }) }
            << QList { entry(u"ann"_qs, QString(), { QString() }), entry(u"ann"_qs, QString(), {}, otp, true) }
            << u"jj"_qs;
        QTest::newRow("a website or a password is enough")
            << one
            << QList { entry(QString(), QString(), { u"Mail"_qs }), entry(QString(), u"pw"_qs, {}),
                   entry(u"ann"_qs, QString(), { QString(), u"a.com"_qs }) }
            << u"nnn"_qs;
        QTest::newRow("mostly duplicates, each list in file order")
            << one
            << QList { entry(u"ann"_qs, u"pw"_qs, { u"Mail"_qs }), entry(u"bo"_qs, u"pw"_qs, {}),
                   entry(u"ann"_qs, u"pw"_qs, { u"mail.example.com"_qs }), entry(QString(), QString(), {}),
                   entry(u"cy"_qs, u"pw"_qs, {}), entry(u"ann"_qs, u"pw"_qs, { u"https://mail.example.com/a"_qs }) }
            << u"dndjnd"_qs;
        QTest::newRow("two equal entries both new")
            << QList<ExistingCredential> {}
            << QList { entry(u"a"_qs, u"b"_qs, { u"c.com"_qs }), entry(u"a"_qs, u"b"_qs, { u"c.com"_qs }) } << u"nn"_qs;
    }

    void sortingAgainstTheVault()
    {
        QFETCH(QList<ExistingCredential>, existing);
        QFETCH(QList<ImportedPassword>, imported);
        QFETCH(QString, lists);
        const ImportedPasswordInfo info = PasswordImporter::passwordInfo(existing, imported);
        QCOMPARE(info.allEntries, imported.size());
        QCOMPARE(info.skippedPasswords.size() + info.newPasswords.size() + info.duplicatedPasswords.size()
                + info.updatedPasswords.size(),
            info.allEntries);
        QCOMPARE(info.skippedPasswords.size(), lists.count(u's') + lists.count(u'j'));
        QCOMPARE(info.skippedWithoutLogin, lists.count(u'j'));
        QCOMPARE(info.newPasswords.size(), lists.count(u'n'));
        QCOMPARE(info.duplicatedPasswords.size(), lists.count(u'd'));
        QCOMPARE(info.updatedPasswords.size(), lists.count(u'u'));
        if (!info.updatedPasswords.isEmpty()) {
            QCOMPARE(info.updatedPasswords[0].first.id, imported[0].id);
        }
        // Each list in file order, whichever of them kept the given list's storage.
        const auto position = [&imported](const ImportedPassword& entry) {
            return std::find_if(imported.begin(), imported.end(), [&entry](const ImportedPassword& each) {
                return each.id == entry.id;
            }) - imported.begin();
        };
        for (const QList<ImportedPassword>* list :
            { &info.skippedPasswords, &info.newPasswords, &info.duplicatedPasswords }) {
            for (qsizetype i = 1; i < list->size(); ++i) {
                QVERIFY(position((*list)[i - 1]) < position((*list)[i]));
            }
        }
    }

    // The index behind the sorting gives what comparing every pair with `matches` gives.
    void sortingAgreesWithMatchingEveryPair()
    {
        std::mt19937 random(40);
        const QStringList logins { u"a"_qs, u"b"_qs };
        const QStringList addresses { u"https://a.com"_qs, u"A.COM"_qs, u"http://a.com:8080/x"_qs, u"b.com"_qs,
            u"Mail"_qs, u"mail"_qs, u""_qs, u"ftp://a.com"_qs, u"https://sub.b.com"_qs, u"not a url"_qs };
        const auto pick = [&](const QStringList& from) { return from[qsizetype(random() % from.size())]; };
        for (int round = 0; round < 200; ++round) {
            QList<ExistingCredential> existing;
            for (int i = 0; i < 6; ++i) {
                existing.append(item(pick(logins), pick(logins), { pick(addresses), pick(addresses) }, random() % 2));
            }
            QList<ImportedPassword> imported;
            for (int i = 0; i < 6; ++i) {
                imported.append(entry(pick(logins), pick(logins), { pick(addresses) },
                    random() % 2 ? std::optional(u"otp"_qs) : std::nullopt));
            }
            const ImportedPasswordInfo info = PasswordImporter::passwordInfo(existing, imported);
            // Replays the rule pair by pair.
            QList<qsizetype> picked;
            QStringList expected;
            for (const ImportedPassword& one : imported) {
                qsizetype first = -1;
                for (qsizetype i = 0; i < existing.size() && first < 0; ++i) {
                    if (PasswordImporter::matches(existing[i], one)) {
                        first = i;
                    }
                }
                if (first < 0) {
                    expected.append(u"n"_qs);
                } else if (!existing[first].hasOTPAuth && one.OTPAuth && !picked.contains(first)) {
                    picked.append(first);
                    expected.append(u"u"_qs);
                } else {
                    expected.append(u"d"_qs);
                }
            }
            QCOMPARE(info.newPasswords.size(), expected.count(u"n"_qs));
            QCOMPARE(info.duplicatedPasswords.size(), expected.count(u"d"_qs));
            QCOMPARE(info.updatedPasswords.size(), expected.count(u"u"_qs));
        }
    }

    void newEntryBecomesAnItem()
    {
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, UserId(), {});
        ImportedPassword full
            = entry(u"ann"_qs, u"pw"_qs, { u"https://a.com"_qs, u"https://b.com"_qs }, u"otpauth://x"_qs);
        full.title = u"Shop"_qs;
        full.favorited = true;
        full.note = u"n"_qs;
        full.created = utc("2020-01-01T00:00:00Z");
        full.updated = utc("2021-01-01T00:00:00Z");
        full.lastUsed = utc("2022-01-01T00:00:00Z");
        const auto object = PasswordImporter::makeVaultObject(*user, full, Now);
        QCOMPARE(object->username(), u"ann"_qs);
        QCOMPARE(object->password(), u"pw"_qs);
        QCOMPARE(object->users().size(), 1);
        QCOMPARE(object->users()[0].userId(), user->id());
        QVERIFY(object->users()[0].permission() == VaultUser::PermissionOptions::owner);
        QCOMPARE(object->usages().size(), 3);
        QCOMPARE(object->usages()[0].web()->url(), u"Shop"_qs);
        QCOMPARE(object->usages()[0].web()->navigateUrl(), u"https://a.com"_qs);
        QCOMPARE(object->usages()[1].web()->url(), u"Shop"_qs);
        QCOMPARE(object->usages()[1].web()->navigateUrl(), u"https://b.com"_qs);
        QCOMPARE(object->usages()[2].otpAuth()->uri(), u"otpauth://x"_qs);
        QList<VaultMeta::MetaType> kinds;
        for (const VaultMeta& meta : object->meta()) {
            kinds.append(meta.type());
        }
        QCOMPARE(kinds,
            QList({ VaultMeta::MetaType::createdAt, VaultMeta::MetaType::updatedAt, VaultMeta::MetaType::favorite,
                VaultMeta::MetaType::note }));
        QCOMPARE(object->createdAt(), full.created);
        QCOMPARE(object->updatedAt(), full.updated);
        QVERIFY(object->isFavorited());
        QCOMPARE(object->note(), u"n"_qs);
        QCOMPARE(object->lastUsedAt(), std::nullopt);

        // Bare: addresses label themselves, creation is now, nothing else.
        const auto bare = PasswordImporter::makeVaultObject(*user, entry(u"b"_qs, u"c"_qs, { u"d.com"_qs }), Now);
        QCOMPARE(bare->usages().size(), 1);
        QCOMPARE(bare->usages()[0].web()->url(), u"d.com"_qs);
        QCOMPARE(bare->meta().size(), 1);
        QCOMPARE(bare->createdAt(), Now);
        QVERIFY(bare->credId() != object->credId());
    }
};

QTEST_GUILESS_MAIN(TestPasswordImporters)
#include "TestPasswordImporters.moc"
