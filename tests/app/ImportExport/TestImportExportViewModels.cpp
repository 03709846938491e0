#include <QTest>

#include <sys/stat.h>

#include <QDir>
#include <QJsonArray>
#include <QLocalServer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>

#include "app/ImportExport/ExportPasswordViewModel.h"
#include "app/ImportExport/ImportPasswordViewModel.h"
#include "app/ImportExport/PasswordImporter.h"
#include "base/LogStore.h"
#include "base/WorkerPool.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/DateExtensions.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultStateManager.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;
using FileType = ImportPasswordViewModel::PasswordFileType;
using Response = test::FakeWebService::Response;

namespace {

// How long an import of a few hundred rows may take on a loaded machine before a test gives up on it.
constexpr int ImportEnds = 30000;

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QByteArray OwnFormatFile = "[{\"username\": \"u\", \"password\": \"p\", \"Url\": \"T\", "
                                 "\"urls\": [\"https://t.example\"]}]";
const QString OTP = u"otpauth://totp/shop?secret=JBSWY3DPEHPK3PXP"_qs;

QJsonObject payload(const QString& username, const QString& password, const QString& url, bool withOTP = false)
{
    QJsonArray usages { QJsonObject { { "type", "credWeb" }, { "url", url } } };
    if (withOTP) {
        usages.append(QJsonObject { { "type", "credOTPAuth" }, { "uri", OTP } });
    }
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", password },
        { "usages", usages }, { "meta", QJsonArray {} } };
}

QList<int> itemCounts(const QList<test::FakeWebService::Request>& requests)
{
    QList<int> counts;
    for (const auto& request : requests) {
        counts.append(int(request.json().value(u"vaultObjects").toArray().size()));
    }
    return counts;
}

const ImportedPasswordInfo& summaryOf(const ImportPasswordViewModel& model)
{
    return std::get<ImportedPasswordInfo>(std::get<ImportPasswordViewModel::Imported>(model.state()).info);
}

QString errorOf(const ImportPasswordViewModel& model)
{
    const auto* error = std::get_if<ImportPasswordViewModel::Error>(&model.state());
    return error ? error->message : u"<no error>"_qs;
}

} // namespace

// The import and export of one signed-in user's vault, against the fake web service through her real
// vault session, with scripted file choices.
class TestImportExportViewModels : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<test::ScriptedFileChooser> m_chooser;
    std::unique_ptr<QTemporaryDir> m_dir;
    test::ManualClock m_clock;

    std::shared_ptr<VaultSessionManager> manager() const { return m_vault->managerOf(*m_ann); }

    QString file(const QByteArray& content, const QString& name = u"passwords.csv"_qs)
    {
        const QString path = m_dir->filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return path;
    }

    std::shared_ptr<ImportPasswordViewModel> importer()
    {
        return std::make_shared<ImportPasswordViewModel>(
            m_ann, ImportPasswordViewModel::Services { m_chooser, &m_clock });
    }

    // Runs the import of `content` to its end state.
    std::shared_ptr<ImportPasswordViewModel> imported(const QByteArray& content, FileType type = FileType::csv)
    {
        auto model = importer();
        model->startImport(file(content), type);
        if (!QTest::qWaitFor(
                [&] { return !std::holds_alternative<ImportPasswordViewModel::Importing>(model->state()); }, 30000)) {
            qWarning("import did not end");
        }
        return model;
    }

    int requests(const QString& endpoint) const { return m_vault->requestsTo(endpoint); }

    std::shared_ptr<ExportPasswordViewModel> exporter()
    {
        return std::make_shared<ExportPasswordViewModel>(
            m_ann, ExportPasswordViewModel::Services { m_vault->client(), m_chooser, &m_clock });
    }

    void answerLogins() { m_vault->answerLogins(Ann, u"ann@example.com"_qs, u"Ann"_qs, u"right"_qs); }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(Ann, u"ann@example.com"_qs, u"Ann"_qs);
        m_chooser = std::make_shared<test::ScriptedFileChooser>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_clock.setNow(QDateTime::fromString(u"2026-12-14T13:14:15Z"_qs, Qt::ISODate));
    }

    void cleanup()
    {
        m_ann.reset();
        m_vault.reset();
    }

    void newEntriesAreCreatedInChunksThenReloaded()
    {
        QByteArray csv = "url,username,password\n";
        for (int i = 0; i < 250; ++i) {
            csv += "https://site" + QByteArray::number(i) + ".example,user" + QByteArray::number(i) + ",pw\n";
        }
        const auto model = imported(csv);
        QCOMPARE(summaryOf(*model).newPasswords.size(), 250);
        QCOMPARE(model->sent(), 250);
        QCOMPARE(model->toSend(), 250);
        const auto creates = m_vault->service().requestsTo(u"/api/create-vault-object"_qs);
        QCOMPARE(itemCounts(creates), QList<int>({ 100, 100, 50 }));
        QCOMPARE(requests(u"update-vault-object"_qs), 0);
        QCOMPARE(test::logLines(u"Importer", LogLevel::Info).filter(u"Creating"_qs),
            QStringList({ u"Creating 100 passwords"_qs, u"Creating 100 passwords"_qs, u"Creating 50 passwords"_qs }));
        // The items were not loaded: one load to sort against, one reload after.
        QTRY_COMPARE(requests(u"get-all-vault-objects"_qs), 2);
        QTRY_VERIFY(manager()->vaultObjectStore());
        QCOMPARE(manager()->vaultObjectStore()->count(), 250);
        // In file order.
        const QList<VaultObjectId> ids = m_vault->vault().itemIds(Ann);
        QCOMPARE(m_vault->vault().payload(ids.first(), Ann)->value(u"username").toString(), u"user0"_qs);
        QCOMPARE(m_vault->vault().payload(ids.last(), Ann)->value(u"username").toString(), u"user249"_qs);
    }

    void aMissingSetUpIsAddedToItsItemOnce()
    {
        const VaultObjectId shop
            = m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"pw"_qs, u"https://shop.example"_qs));
        await(manager()->reloadAllVaultObject());
        const auto item = manager()->vaultObjectStore()->vaultObject(shop);
        const QByteArray row = "https://SHOP.example/login,ann,pw," + OTP.toUtf8() + "\n";
        const auto model = imported("url,username,password,OTPAuth\n" + row + row + "https://new.example,bo,pw,\n");
        const ImportedPasswordInfo& info = summaryOf(*model);
        QCOMPARE(info.updatedPasswords.size(), 1);
        QCOMPARE(info.duplicatedPasswords.size(), 1);
        QCOMPARE(info.newPasswords.size(), 1);
        // The summary lists the entries by name and username, and keeps none of their secrets.
        for (const ImportedPassword& entry :
            info.newPasswords + info.duplicatedPasswords + QList { info.updatedPasswords[0].first }) {
            QVERIFY(!entry.username.isEmpty() && !entry.urls.isEmpty());
            QVERIFY(entry.password.isEmpty());
            QVERIFY(!entry.OTPAuth && !entry.note);
        }
        QCOMPARE(itemCounts(m_vault->service().requestsTo(u"/api/update-vault-object"_qs)), QList<int> { 1 });
        QCOMPARE(test::logLines(u"Importer", LogLevel::Info).filter(u"Updating"_qs),
            QStringList { u"Updating 1 passwords"_qs });
        QCOMPARE(item->usages().size(), 2);
        QCOMPARE(item->OTPAuthURI(), OTP);
        QCOMPARE(item->allCredWebs()[0].url(), u"https://shop.example"_qs);
        const QJsonArray stored = m_vault->vault().payload(shop, Ann)->value(u"usages").toArray();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[1].toObject().value(u"uri").toString(), OTP);
    }

    void nothingToSendSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("duplicated");
        QTest::newRow("all archived") << QByteArray(
            "url,username,password,archived\na.example,x,y,yes\nb.example,x,y,1")
                                      << 2 << 0;
        QTest::newRow("all duplicated") << QByteArray("url,username,password\nhttps://shop.example,ann,pw") << 0 << 1;
        QTest::newRow("no entries") << QByteArray("url,username,password\n") << 0 << 0;
    }

    void nothingToSendSendsNothing()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, skipped);
        QFETCH(int, duplicated);
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"pw"_qs, u"https://shop.example"_qs));
        await(manager()->reloadAllVaultObject());
        const std::shared_ptr<VaultObjectStore> loaded = manager()->vaultObjectStore();
        const auto model = imported(csv);
        QCOMPARE(summaryOf(*model).skippedPasswords.size(), skipped);
        QCOMPARE(summaryOf(*model).duplicatedPasswords.size(), duplicated);
        QCOMPARE(summaryOf(*model).allEntries, skipped + duplicated);
        QCOMPARE(requests(u"create-vault-object"_qs), 0);
        QCOMPARE(requests(u"update-vault-object"_qs), 0);
        // No reload: one lets go of the loaded items as it starts and downloads them again, and neither
        // happened, also once what the import's end queued has run.
        QVERIFY(test::settled(m_vault->notifications()));
        QCOMPARE(manager()->vaultObjectStore().get(), loaded.get());
        QCOMPARE(requests(u"get-all-vault-objects"_qs), 1);
    }

    // Rows with neither a website nor a password make no items: they are skipped, and the summary
    // says why; a website or a password alone still makes one.
    void rowsWithoutAWebsiteOrAPasswordAreSkipped()
    {
        const auto model = imported("name,url,username,password,archived\n"
                                    "Junk,,,,\n"
                                    ",,bob,,\n"
                                    ",   ,,,\n"
                                    "Old,https://old.example,ann,pw,yes\n"
                                    "Site,https://site.example,,,\n"
                                    ",,,pw-only,\n");
        const ImportedPasswordInfo& info = summaryOf(*model);
        QCOMPARE(info.allEntries, 6);
        QCOMPARE(info.skippedPasswords.size(), 4);
        QCOMPARE(info.skippedWithoutLogin, 3);
        QCOMPARE(info.newPasswords.size(), 2);
        QCOMPARE(ImportPasswordViewModel::skippedReason(info),
            u"3 had neither a website nor a password; 1 was archived."_qs);
        QCOMPARE(itemCounts(m_vault->service().requestsTo(u"/api/create-vault-object"_qs)), QList<int> { 2 });
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), 2);
    }

    // A file past the limits is refused before the vault is asked for anything.
    void filesPastTheLimitsAreRefused()
    {
        // Its size alone refuses it: nothing of it is read. A JSON file, parsed whole, has half the room.
        const auto sparse = [this](const QString& name, qint64 size) {
            const QString path = file(QByteArray(), name);
            QFile(path).resize(size);
            return path;
        };
        const QString overCsv = sparse(u"huge.csv"_qs, PasswordImporter::MaxFileBytes + 1);
        const QString overJson = sparse(u"huge.json"_qs, PasswordImporter::MaxJsonFileBytes + 1);
        for (const auto& [path, type, limit] :
            { std::tuple { overCsv, FileType::csv, 32 }, std::tuple { overJson, FileType::quillmarJSON, 16 },
                std::tuple { overJson, FileType::dashlineJSON, 16 } }) {
            auto model = importer();
            model->startImport(path, type);
            QTRY_COMPARE(errorOf(*model),
                QStringLiteral("The file is larger than %1 MiB, more than a password file holds. Nothing was imported.")
                    .arg(limit));
        }

        QByteArray rows = "url,username,password\n";
        for (qsizetype i = 0; i <= PasswordImporter::MaxEntries; ++i) {
            rows += "h,u,p\n";
        }
        QCOMPARE(errorOf(*imported(rows)),
            u"The file has more than 100,000 entries, more than a password file holds. Nothing was imported."_qs);
        // A JSON file's entries are counted as well, and so are its values before it is parsed: a
        // small file of many tiny values would parse to many times its size.
        QByteArray entries = "[";
        for (qsizetype i = 0; i <= PasswordImporter::MaxEntries; ++i) {
            entries += R"({"username": "u", "password": "p", "Url": "t", "urls": []},)";
        }
        entries.back() = ']';
        QByteArray values = "[[" + QByteArray(PasswordImporter::MaxEntries * 32, ',') + "]]";
        for (const QByteArray& json : { entries, values }) {
            QCOMPARE(errorOf(*imported(json, FileType::quillmarJSON)),
                u"The file has more than 100,000 entries, more than a password file holds. Nothing was imported."_qs);
        }
        QCOMPARE(requests(u"get-all-vault-objects"_qs), 0);
        QCOMPARE(requests(u"create-vault-object"_qs), 0);
    }

    // Without loaded items the vault is loaded first, so entries already in it are not made twice.
    void itemsAreLoadedBeforeSorting()
    {
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"pw"_qs, u"https://shop.example"_qs));
        QVERIFY(!manager()->vaultObjectStore());
        const auto model = imported("url,username,password\nhttps://shop.example,ann,pw");
        QCOMPARE(summaryOf(*model).duplicatedPasswords.size(), 1);
        QCOMPARE(requests(u"create-vault-object"_qs), 0);
    }

    void aFailedLoadSendsNothing()
    {
        m_vault->vault().failNext(u"get-all-vault-objects"_qs, -64);
        const auto failed = imported("url,username,password\nhttps://new.example,ann,pw");
        QVERIFY(std::holds_alternative<ImportPasswordViewModel::Error>(failed->state()));
        QCOMPARE(requests(u"create-vault-object"_qs), 0);
    }

    void failuresEndInTheErrorState()
    {
        QByteArray csv = "url,username,password\n";
        for (int i = 0; i < 150; ++i) {
            csv += "https://site" + QByteArray::number(i) + ".example,u,pw\n";
        }
        auto model = importer();
        // The running import holds the model: a wait that gives up ends this function while the import
        // still reports progress, which must then no longer reach the handler and its dead references.
        QObject handlers;
        // The second create fails.
        connect(model.get(), &ImportPasswordViewModel::progressChanged, &handlers, [&] {
            if (model->sent() == 100) {
                m_vault->vault().failNext(u"create-vault-object"_qs, -64);
            }
        });
        model->startImport(file(csv), FileType::csv);
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<ImportPasswordViewModel::Error>(model->state()), ImportEnds);
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), 100);
        QCOMPARE(requests(u"update-vault-object"_qs), 0);
        // No reload: the items the import loaded are still held, and were downloaded once.
        QVERIFY(test::settled(m_vault->notifications()));
        QVERIFY(manager()->vaultObjectStore());
        QCOMPARE(requests(u"get-all-vault-objects"_qs), 1);
        model->setState(ImportPasswordViewModel::SelectFile {});
        QVERIFY(std::holds_alternative<ImportPasswordViewModel::SelectFile>(model->state()));

        // Unreadable and unparsable files fail before anything is sent.
        auto missing = importer();
        missing->startImport(m_dir->filePath(u"gone.csv"_qs), FileType::csv);
        QTRY_VERIFY(std::holds_alternative<ImportPasswordViewModel::Error>(missing->state()));
        QCOMPARE(errorOf(*imported("username,password\na,b")), u"Not Enough Field"_qs);
        QCOMPARE(errorOf(*imported("")), u"Invalid File Format"_qs);
        // A JSON file of the wrong shape, or no JSON at all, is said in the user's words: which file type
        // was expected, not where a decoder stopped.
        const QString notQuillmar
            = u"This is not a Quillmar (JSON) file: choose a password list that Quillmar "
              "exported as JSON, or the file type that matches your file. Nothing was imported."_qs;
        QCOMPARE(errorOf(*imported("{}", FileType::quillmarJSON)), notQuillmar);
        QCOMPARE(errorOf(*imported("username,password\na,b", FileType::quillmarJSON)), notQuillmar);
        QCOMPARE(errorOf(*imported("[]", FileType::dashlineJSON)),
            u"This is not a Dashline (JSON) file: choose a password list that Dashline exported as JSON, or the file "
            "type that matches your file. Nothing was imported."_qs);
        QCOMPARE(requests(u"get-all-vault-objects"_qs), 1);
    }

    // Signing out while a create is out, the service then answering that the session is gone, ends
    // the import in the error state: an ended vault has no session to renew.
    void signingOutWhileACreateIsOutEndsTheImport()
    {
        QByteArray csv = "url,username,password\n";
        for (int i = 0; i < 150; ++i) {
            csv += "https://site" + QByteArray::number(i) + ".example,u,pw\n";
        }
        auto model = importer();
        bool signedOut = false;
        QObject handlers;
        connect(model.get(), &ImportPasswordViewModel::progressChanged, &handlers, [&] {
            if (model->sent() == 100) {
                m_vault->vault().failNext(u"create-vault-object"_qs, test::FakeVault::UserNotLoggedIn);
            }
        });
        connect(&m_vault->service(), &test::FakeWebService::requestReceived, &handlers, [&] {
            if (!signedOut && requests(u"create-vault-object"_qs) == 2) {
                signedOut = true;
                manager()->endVault();
            }
        });
        model->startImport(file(csv), FileType::csv);
        QTRY_VERIFY_WITH_TIMEOUT(
            !std::holds_alternative<ImportPasswordViewModel::Importing>(model->state()), ImportEnds);
        QVERIFY(signedOut);
        QCOMPARE(errorOf(*model), u"Please sign in again to open your vault."_qs);
        QCOMPARE(requests(u"open-vault-session"_qs), 1);
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), 100);
    }

    // The items an import made come to the list once: with the reload after a finished import, and
    // at once after a failed one, which starts no reload, their service copies following with the
    // vault's changes at the next poll; whether a poll already reported their creation while the
    // import ran or not.
    void createdItemsReachTheListOnce_data()
    {
        QTest::addColumn<bool>("secondCreateFails");
        QTest::addColumn<bool>("pollWhileImporting");
        QTest::newRow("failed, polled while importing") << true << true;
        QTest::newRow("failed, not polled while importing") << true << false;
        QTest::newRow("finished, polled while importing") << false << true;
        QTest::newRow("finished, not polled while importing") << false << false;
    }

    void createdItemsReachTheListOnce()
    {
        QFETCH(bool, secondCreateFails);
        QFETCH(bool, pollWhileImporting);
        await(manager()->getAllVaultObjects());
        const auto users
            = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        users->addUser(m_ann);
        VaultStateManager::Dependencies polling;
        polling.web = std::make_shared<VaultWebClient>(m_vault->service().makeClient());
        polling.userStore = users;
        polling.clock = &m_clock;
        const auto poller = VaultStateManager::start(polling);
        // The first poll has ended once the next one is waiting for its time.
        QTRY_COMPARE(m_clock.activeTimerCount(), 1);

        QByteArray csv = "url,username,password\n";
        for (int i = 0; i < 150; ++i) {
            csv += "https://site" + QByteArray::number(i) + ".example,u,pw\n";
        }
        auto model = importer();
        // Gone with this function, whether or not the import it watches has ended.
        QObject handlers;
        connect(model.get(), &ImportPasswordViewModel::progressChanged, &handlers, [&] {
            if (model->sent() != 100) {
                return;
            }
            if (secondCreateFails) {
                m_vault->vault().failNext(u"create-vault-object"_qs, -64);
            }
            if (pollWhileImporting) {
                await(poller->checkVaultState());
            }
        });
        model->startImport(file(csv), FileType::csv);
        QTRY_VERIFY_WITH_TIMEOUT(
            !std::holds_alternative<ImportPasswordViewModel::Importing>(model->state()), ImportEnds);
        const int made = secondCreateFails ? 100 : 150;
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), made);
        if (secondCreateFails) {
            // Filed at once, as they were sent.
            QVERIFY(std::holds_alternative<ImportPasswordViewModel::Error>(model->state()));
            QCOMPARE(manager()->vaultObjectStore()->count(), made);
        } else {
            // No store while the reload runs.
            QTRY_COMPARE_WITH_TIMEOUT(
                manager()->vaultObjectStore() ? manager()->vaultObjectStore()->count() : -1, made, ImportEnds);
        }
        m_vault->service().clearRequests();

        await(poller->checkVaultState());
        QCOMPARE(requests(u"get-all-vault-objects"_qs), 0);
        // Fetched in one request after a failure; never one by one after the reload.
        QCOMPARE(requests(u"get-vault-object"_qs), secondCreateFails ? 1 : 0);
        const QList<VaultObjectId> ids = m_vault->vault().itemIds(Ann);
        QCOMPARE(manager()->vaultObjectStore()->getVaultObjects(ids).size(), made);

        // Nothing of it comes again.
        await(poller->checkVaultState());
        QCOMPARE(requests(u"get-vault-object"_qs), secondCreateFails ? 1 : 0);
    }

    // The service stored the request whose answer timed out: a Retry of the same file reads what the
    // service holds of that batch first and makes only what is missing, so every row is there once.
    void aRetryAfterATimeOutMakesEachRowOnce()
    {
        QByteArray csv = "url,username,password\n";
        for (int i = 0; i < 150; ++i) {
            csv += "https://site" + QByteArray::number(i) + ".example,u,pw" + QByteArray::number(i) + "\n";
        }
        const QString path = file(csv);
        auto model = importer();
        QObject handlers;
        connect(model.get(), &ImportPasswordViewModel::progressChanged, &handlers, [&] {
            if (model->sent() == 100) {
                // Past the client's five-second time-out.
                m_vault->vault().loseAnswerOfNext(u"create-vault-object"_qs, Response::json({}).delayedBy(7000));
            }
        });
        model->startImport(path, FileType::csv);
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<ImportPasswordViewModel::Error>(model->state()), ImportEnds);
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), 150);

        model->setState(ImportPasswordViewModel::SelectFile {});
        model->startImport(path, FileType::csv);
        QTRY_VERIFY_WITH_TIMEOUT(
            !std::holds_alternative<ImportPasswordViewModel::Importing>(model->state()), ImportEnds);
        QCOMPARE(errorOf(*model), u"<no error>"_qs);
        QCOMPARE(summaryOf(*model).newPasswords.size(), 0);
        QCOMPARE(summaryOf(*model).duplicatedPasswords.size(), 150);
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), 150);
        QCOMPARE(requests(u"create-vault-object"_qs), 2);
    }

    // Anything but a regular file is refused with its reason before it is opened: reading a FIFO
    // without a writer, or a device, never ends.
    void whatIsNoFileIsRefusedBeforeItIsRead()
    {
        const QString fifo = m_dir->filePath(u"passwords.fifo"_qs);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString folder = m_dir->filePath(u"folder.csv"_qs);
        QVERIFY(QDir().mkdir(folder));
        QLocalServer socket;
        QVERIFY(socket.listen(m_dir->filePath(u"passwords.sock"_qs)));
        for (const QString& path : { fifo, folder, socket.fullServerName(), u"/dev/zero"_qs }) {
            auto model = importer();
            model->startImport(path, FileType::csv);
            QTRY_COMPARE(errorOf(*model),
                u"The chosen item is not a file (it is a folder, a pipe or a device). Choose a password file. "
                u"Nothing was imported."_qs);
        }
        QCOMPARE(requests(u"get-all-vault-objects"_qs), 0);
    }

    // The chosen file is read on threads of its own: a read that the kernel holds (a hung network
    // mount) takes no thread of the pool the rest of the program's work runs on, and that work, however
    // busy, never holds up the read.
    void theFileIsReadWhileEveryWorkerIsBusy()
    {
        const QString path = m_dir->filePath(u"busy.csv"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("url,username,password\nshop.example,ann,pw\n");
        file.close();
        QThreadPool& workers = workerPool();
        const int threads = workers.maxThreadCount();
        QSemaphore started;
        QSemaphore release;
        for (int i = 0; i < threads; ++i) {
            workers.start([&started, &release] {
                started.release();
                release.acquire();
            });
        }
        auto releaseWorkers = qScopeGuard([&release, threads] { release.release(threads); });
        QVERIFY(started.tryAcquire(threads, 10'000));

        auto model = importer();
        model->startImport(path, FileType::csv);
        QTRY_VERIFY(!test::logLines(u"Importer", LogLevel::Info).filter(u"Found columns"_qs).isEmpty());
        release.release(threads);
        releaseWorkers.dismiss();
        QTRY_VERIFY(std::holds_alternative<ImportPasswordViewModel::Imported>(model->state()));
    }

    // A refused update takes the added set-up off the items again.
    void aFailedUpdateLeavesTheItemsAsTheVaultHasThem()
    {
        const VaultObjectId shop
            = m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"pw"_qs, u"https://shop.example"_qs));
        await(manager()->reloadAllVaultObject());
        const auto item = manager()->vaultObjectStore()->vaultObject(shop);
        m_vault->vault().failNext(u"update-vault-object"_qs, -64);
        const auto model = imported("url,username,password,OTPAuth\nshop.example,ann,pw," + OTP.toUtf8());
        QVERIFY(std::holds_alternative<ImportPasswordViewModel::Error>(model->state()));
        QCOMPARE(item->usages().size(), 1);
        QCOMPARE(item->OTPAuthURI(), std::nullopt);
    }

    void chooserFollowsTheFileType()
    {
        auto model = importer();
        model->chooseFile(FileType::csv);
        model->chooseFile(FileType::dashlineJSON);
        QTRY_COMPARE(m_chooser->asked.size(), 2);
        QCOMPARE(m_chooser->asked[0].type, DocumentType::commaSeparatedText);
        QCOMPARE(m_chooser->asked[0].text, u"Select CSV File"_qs);
        QCOMPARE(m_chooser->asked[1].type, DocumentType::json);
        // Cancelled: still choosing.
        QVERIFY(std::holds_alternative<ImportPasswordViewModel::SelectFile>(model->state()));

        m_chooser->fail(std::make_exception_ptr(quillmar::Error(u"No access"_qs)));
        model->chooseFile(FileType::csv);
        QTRY_COMPARE(errorOf(*model), u"No access"_qs);

        model->setState(ImportPasswordViewModel::SelectFile {});
        m_chooser->answer(file(OwnFormatFile, u"own.json"_qs));
        model->chooseFile(FileType::quillmarJSON);
        QTRY_VERIFY(std::holds_alternative<ImportPasswordViewModel::Imported>(model->state()));
        QCOMPARE(summaryOf(*model).newPasswords.size(), 1);

        QCOMPARE(ImportPasswordViewModel::fromRawValue(u"Dashline (JSON)"_qs), FileType::dashlineJSON);
        QCOMPARE(ImportPasswordViewModel::fromRawValue(u"csv file"_qs), std::nullopt);
    }

    void finishingDeletesTheFileOnlyWhenAsked()
    {
        const auto kept = imported("url,username,password\n");
        const QString path = std::get<ImportPasswordViewModel::Imported>(kept->state()).path;
        kept->finish(false);
        QVERIFY(QFile::exists(path));
        kept->finish(true);
        QVERIFY(!QFile::exists(path));
    }

    void exportChecksThePasswordFirst()
    {
        answerLogins();
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"pw"_qs, u"https://shop.example"_qs));
        await(manager()->reloadAllVaultObject());
        auto model = exporter();
        QVERIFY(!model->canExport());
        model->setPassword(u"w"_qs);
        QVERIFY(model->canExport());

        int stateChanges = 0;
        // Gone with this function: an export still running after a failed wait holds the model.
        QObject handlers;
        connect(model.get(), &ExportPasswordViewModel::stateChanged, &handlers, [&] { ++stateChanges; });
        await(model->exportPasswords());
        QCOMPARE(std::get<ExportPasswordViewModel::Error>(model->state()).message, u"Invalid password"_qs);
        QVERIFY(m_chooser->asked.isEmpty());
        QCOMPARE(stateChanges, 1);

        // The next attempt leaves the red line as it is, while it runs and after it succeeds, and the
        // button stays usable meanwhile.
        model->setPassword(u"right"_qs);
        const QString target = m_dir->filePath(u"export.csv"_qs);
        m_chooser->answer(target);
        QSignalSpy saved(model.get(), &ExportPasswordViewModel::saved);
        auto running = model->exportPasswords();
        QCOMPARE(std::get<ExportPasswordViewModel::Error>(model->state()).message, u"Invalid password"_qs);
        QVERIFY(model->canExport());
        await(std::move(running));
        QCOMPARE(std::get<ExportPasswordViewModel::Error>(model->state()).message, u"Invalid password"_qs);
        QCOMPARE(stateChanges, 1);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(m_chooser->asked.size(), 1);
        QVERIFY(m_chooser->asked[0].save);
        QCOMPARE(m_chooser->asked[0].text, u"Quillmar-Passwords-"_qs + logFile(m_clock.now()) + u".csv"_qs);
        QCOMPARE(m_chooser->asked[0].type, DocumentType::commaSeparatedText);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("title,url,username,password,"));
        QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    // An export right after an import, while the vault is read again, waits for that reading and
    // writes the imported item too; when the reading fails, it says why and asks for no file.
    void anExportDuringTheReloadAfterAnImportWaitsForIt_data()
    {
        QTest::addColumn<bool>("reloadFails");
        QTest::newRow("reload succeeds") << false;
        QTest::newRow("reload fails") << true;
    }

    void anExportDuringTheReloadAfterAnImportWaitsForIt()
    {
        QFETCH(bool, reloadFails);
        answerLogins();
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"pw"_qs, u"https://old.example"_qs));
        await(manager()->getAllVaultObjects());
        auto model = exporter();
        model->setPassword(u"right"_qs);
        QSignalSpy waits(model.get(), &ExportPasswordViewModel::waitsForItemsChanged);
        // The reload after the import is answered only once the export has come to the items, however
        // fast either runs.
        const QString route = u"/api/get-all-vault-objects"_qs;
        const test::FakeWebService::Handler serve = m_vault->service().handler("POST", route);
        m_vault->service().on("POST", route, [&model, serve](const test::FakeWebService::Request& request) {
            if (!QTest::qWaitFor([&model] { return model->waitsForItems(); }, ImportEnds)) {
                qWarning("the export never came to the items");
            }
            return serve(request);
        });
        if (reloadFails) {
            m_vault->vault().failNext(u"get-all-vault-objects"_qs, -64);
        }
        const auto import = imported("url,username,password\nhttps://shop.example,cy,pw\n");
        QVERIFY(std::holds_alternative<ImportPasswordViewModel::Imported>(import->state()));

        const QString target = m_dir->filePath(u"export.csv"_qs);
        m_chooser->answer(target);
        QSignalSpy saved(model.get(), &ExportPasswordViewModel::saved);
        await(model->exportPasswords());
        QCOMPARE(waits.size(), 2);
        QVERIFY(!model->waitsForItems());
        if (reloadFails) {
            QCOMPARE(std::get<ExportPasswordViewModel::Error>(model->state()).message,
                u"Your passwords could not be loaded: Invalid Request"_qs);
            QVERIFY(m_chooser->asked.isEmpty());
            return;
        }
        QCOMPARE(saved.size(), 1);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        QVERIFY2(content.contains("https://shop.example") && content.contains("https://old.example"), content);
    }

    void exportFailuresShowTheirText()
    {
        answerLogins();
        auto model = exporter();
        model->setPassword(u"right"_qs);
        // Not loaded.
        await(model->exportPasswords());
        QCOMPARE(
            std::get<ExportPasswordViewModel::Error>(model->state()).message, u"Your passwords are not loaded yet."_qs);

        // Another failure of the check is not a wrong password.
        m_vault->service().on("POST", u"/api/login"_qs, Response::envelope(-25));
        await(model->exportPasswords());
        QCOMPARE(std::get<ExportPasswordViewModel::Error>(model->state()).message, u"Unconfirmed Email"_qs);

        // A cancelled save changes nothing on screen; a failed write shows why.
        answerLogins();
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"pw"_qs, u"https://shop.example"_qs));
        await(manager()->reloadAllVaultObject());
        m_chooser->answer(std::nullopt);
        await(model->exportPasswords());
        QCOMPARE(std::get<ExportPasswordViewModel::Error>(model->state()).message, u"Unconfirmed Email"_qs);
        m_chooser->answer(m_dir->filePath(u"no/such/folder.csv"_qs));
        await(model->exportPasswords());
        QVERIFY(!std::get<ExportPasswordViewModel::Error>(model->state()).message.isEmpty());
        QVERIFY(model->exportingFile().has_value());
    }
};

QTEST_GUILESS_MAIN(TestImportExportViewModels)
#include "TestImportExportViewModels.moc"
