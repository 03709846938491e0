#include <QTest>

#include <random>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "app/ImportExport/CSVImporter.h"
#include "app/ImportExport/CsvReader.h"
#include "app/ImportExport/ExportFileError.h"
#include "app/ImportExport/ExportedCSVPassword.h"
#include "app/ImportExport/PasswordExporter.h"
#include "app/ImportExport/PasswordExporterError.h"
#include "core/Account/User.h"
#include "core/Foundation/DateExtensions.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;

namespace {

const UserId Bob = *UserId::fromString(u"2d8a3c6a-4e5f-4a71-8bcd-2e3f4a5b6c7d");

std::shared_ptr<VaultObject> login(const QString& username, const QString& password, const QList<CredWeb>& webs)
{
    auto item = VaultObject::make(Bob, username, password);
    QList<VaultUsage> usages;
    for (const CredWeb& web : webs) {
        usages.append(web);
    }
    item->setUsages(usages);
    return item;
}

QString csvOf(const QList<std::shared_ptr<VaultObject>>& items)
{
    return std::get<ExportingDocument::Csv>(PasswordExporter::csvDocument(items).kind()).text;
}

const QString Header = u"title,url,username,password,OTPAuth,note,favorited,archived,created,updated,lastUsed"_qs;

} // namespace

// The export: CSV of the loaded items, JSON of the service's records, and the file they are saved to.
class TestPasswordExporter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void csvRowOfAnItem()
    {
        auto item = login(u"bob"_qs, u"p,w\"x"_qs, { CredWeb(u"https://mail.example.com"_qs, QString()) });
        item->setMeta({ VaultMeta::CreatedAt(dateFromMillisecondsSince1970(1)),
            VaultMeta::UpdatedAt(QDateTime::fromString(u"1969-12-31T23:59:59Z"_qs, Qt::ISODate)),
            VaultMeta::Favorite(Bob) });
        QCOMPARE(csvOf({ item }),
            Header + u"\nexample.com,https://mail.example.com,bob,\"p,w\"\"x\",,,true,false,1,-1000,"_qs);
    }

    void csvAddressesAndRows()
    {
        // A label in the address: the address to open is the cell.
        auto labelled = login(u"a"_qs, u"b"_qs, { CredWeb(u"Mail"_qs, u"https://mail.example.com"_qs) });
        auto twice = login(u"c"_qs, u"d"_qs,
            { CredWeb(u"https://one.example"_qs, QString()), CredWeb(u"https://two.example"_qs, QString()) });
        auto none = login(u"e"_qs, u"f"_qs, {});
        const QStringList lines = csvOf({ labelled, none, twice }).split(u'\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], Header);
        QCOMPARE(lines[1].section(u',', 1, 3), u"https://mail.example.com,a,b"_qs);
        QCOMPARE(lines[2].section(u',', 1, 1), u"https://one.example"_qs);
        QCOMPARE(lines[3].section(u',', 1, 1), u"https://two.example"_qs);
        QCOMPARE(lines[2].section(u',', 2), lines[3].section(u',', 2));
    }

    void csvCellsMadeSafe_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << u"note"_qs << u"note"_qs;
        QTest::newRow("comma") << u"a,b"_qs << u"\"a,b\""_qs;
        QTest::newRow("quotes doubled") << u"say \"hi\""_qs << u"\"say \"\"hi\"\"\""_qs;
        QTest::newRow("line feed quoted") << u"a\nb"_qs << u"\"a\nb\""_qs;
        QTest::newRow("carriage return quoted") << u"a\rb"_qs << u"\"a\rb\""_qs;
        QTest::newRow("spaces kept bare") << u" a "_qs << u" a "_qs;
        QTest::newRow("formula kept") << u"=1+2"_qs << u"=1+2"_qs;
        QTest::newRow("empty") << QString() << QString();
    }

    void csvCellsMadeSafe()
    {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        QCOMPARE(ExportedCSVPassword::csvSafe(cell), written);
    }

    // What the export writes, the import reads back: the CSV reader takes every cell as it was.
    void csvReadsBack()
    {
        auto item = login(u"ünï \"code\""_qs, u"a,b\r\nc"_qs, { CredWeb(u"https://x.example"_qs, QString()) });
        item->setNote(u"line one\nline two"_qs);
        QList<VaultUsage> usages = item->usages();
        usages.append(CredOTPAuth::withURI(u"otpauth://totp/x?secret=A"_qs));
        item->setUsages(usages);
        const ExportingDocument document = PasswordExporter::csvDocument({ item });
        QVERIFY(!document.bytes().startsWith("\xEF\xBB\xBF"));
        QVERIFY(!document.bytes().endsWith('\n'));
        const auto entries = CSVImporter(document.bytes(), QDateTime::currentDateTimeUtc()).importPasswords();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].username, item->username());
        QCOMPARE(entries[0].password, item->password());
        QCOMPARE(entries[0].note, item->note());
        QCOMPARE(entries[0].OTPAuth, item->OTPAuthURI());
        QCOMPARE(entries[0].urls, QStringList { u"https://x.example"_qs });
    }

    // Cells of the characters that need care, written and read back through libcsv.
    void anyCellsReadBackAsWritten()
    {
        std::mt19937 random(26);
        const QString alphabet = u",\"\r\n =é\t-\uFEFF"_qs;
        const QStringList header = ExportedCSVPassword::csvHeader();
        for (int round = 0; round < 300; ++round) {
            QList<QStringList> rows;
            for (int row = 0; row < 3; ++row) {
                QStringList cells;
                for (qsizetype column = 0; column < header.size(); ++column) {
                    QString cell;
                    for (unsigned n = random() % 5; n > 0; --n) {
                        cell += alphabet[qsizetype(random() % alphabet.size())];
                    }
                    cells.append(cell);
                }
                rows.append(cells);
            }
            QList<QStringList> expected { header };
            expected.append(rows);
            QCOMPARE(CsvReader::read(ExportedCSVPassword::serialize(header, rows).toUtf8()), expected);
        }
    }

    void againstTheVault()
    {
        test::SignedInVault vault;
        const auto bob = vault.signIn(Bob, u"bob@example.com"_qs, u"Bob"_qs);
        vault.vault().addItem(Bob,
            QJsonObject { { "type", "credBase" }, { "username", "bob" }, { "password", "pw" },
                { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "https://a.example" } } } },
                { "meta", QJsonArray {} } });
        vault.vault().addItem(Bob,
            QJsonObject { { "type", "credBase" }, { "username", "nosite" }, { "password", "pw" },
                { "usages", QJsonArray {} }, { "meta", QJsonArray {} } });
        PasswordExporter exporter(vault.client());

        // Not loaded yet: CSV refuses, JSON asks the service.
        try {
            await(exporter.exportPasswords(bob, PasswordExporter::FileType::csv));
            QFAIL("exported before the items were loaded");
        } catch (const PasswordExporterError& error) {
            QCOMPARE(error.userMessage(), u"Your passwords are not loaded yet."_qs);
        }
        const ExportingDocument json = await(exporter.exportPasswords(bob, PasswordExporter::FileType::json));
        QVERIFY(!json.isCsv());
        const QJsonArray records = QJsonDocument::fromJson(json.bytes()).array();
        QCOMPARE(records.size(), 2);
        QVERIFY(records[0].toObject().contains(u"encryptedData"));
        QVERIFY(!json.bytes().contains("nosite"));
        QVERIFY(!json.bytes().contains('\n'));

        await(vault.managerOf(*bob)->reloadAllVaultObject());
        const ExportingDocument csv = await(exporter.exportPasswords(bob, PasswordExporter::FileType::csv));
        QCOMPARE(CsvReader::read(csv.bytes()).size(), 2);
        QCOMPARE(CsvReader::read(csv.bytes())[1][2], u"bob"_qs);
    }

    void noItemWithAWebsite()
    {
        try {
            PasswordExporter::csvDocument({ login(u"a"_qs, u"b"_qs, {}) });
            QFAIL("exported without rows");
        } catch (const PasswordExporterError& error) {
            QCOMPARE(error.userMessage(), u"There are no passwords with a website to export."_qs);
        }
    }

    void fileIsTheOwnersOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.csv"_qs);
        // An earlier file that others could read is replaced, and so are its permissions.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("old");
        earlier.close();
        QVERIFY(earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        ExportingDocument(ExportingDocument::Csv { u"title\nÄ"_qs }).write(path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("title\n\xC3\x84"));
        QCOMPARE(written.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        try {
            ExportingDocument(ExportingDocument::Csv { u"x"_qs }).write(dir.filePath(u"missing/out.csv"_qs));
            QFAIL("wrote into a missing folder");
        } catch (const ExportFileError& error) {
            QVERIFY(!error.userMessage().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestPasswordExporter)
#include "TestPasswordExporter.moc"
