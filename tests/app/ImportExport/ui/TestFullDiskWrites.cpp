#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/ImportExport/ui/ExportPasswordView.h"
#include "app/Shell/ui/QMSheet.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/OSLogViewModel.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Keyboard/linux/TypingRecord.h"
#include "platform/LoginItem/LoginItem.h"
#include "platform/LoginItem/linux/XdgAutostartLoginItem.h"
#include "platform/Settings/linux/FileSettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;

namespace {

// Every file the program replaces itself.
enum class Writer { exportSheet, settings, autostartEntry, logExport, typingRecord };

const UserId DiskOwner = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

// The disk takes no file past `bytes`: every write beyond fails (EFBIG) as a full disk's does
// (ENOSPC), after the earlier bytes of the same file went in. For this process only, until it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited { bytes, m_before.rlim_max };
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};

// What the platform layer's categories warn while it lives (they log below QMLogger's store).
class Warnings {
public:
    Warnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&Warnings::handle);
    }
    ~Warnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && s_current) {
            QMutexLocker locker(&s_current->m_mutex);
            s_current->m_lines.append(message);
        }
        if (s_current && s_current->m_previous) {
            s_current->m_previous(type, context, message);
        }
    }

    static inline Warnings* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writePlainly(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QJsonObject websiteItem(const QString& username, const QString& url)
{
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
        { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", url } } } }, { "meta", QJsonArray {} } };
}

} // namespace

Q_DECLARE_METATYPE(Writer)

// Each writer of the program on a disk that fills up while it writes: it reports the file system's
// reason, and the file it would have replaced keeps its old bytes, with nothing half made beside it.
class TestFullDiskWrites : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // What the row's writer reported of the failure, after trying to replace `path` while the disk
    // holds no more than `limit` bytes a file.
    QString writeOver(Writer writer, const QString& path, rlim_t limit)
    {
        switch (writer) {
        case Writer::exportSheet:
            return exportThroughTheSheet(path, limit);
        case Writer::settings: {
            platform::FileSettingsStore store(QStringLiteral("suite"), QFileInfo(path).absolutePath());
            const QVariant before = store.rawValue(QStringLiteral("sidebarKeysExpanded"));
            QSignalSpy changes(&store, &platform::SettingsStore::valueChanged);
            Warnings warnings;
            {
                const FileSizeLimit full(limit);
                store.setRawValue(QStringLiteral("sidebarKeysExpanded"), false);
            }
            // The setting keeps its value, and so does every other.
            [&] {
                QCOMPARE(store.rawValue(QStringLiteral("sidebarKeysExpanded")), before);
                QCOMPARE(store.keys().size(), 40);
                QCOMPARE(changes.size(), 0);
            }();
            return warnings.lines().join(u'\n');
        }
        case Writer::autostartEntry: {
            platform::XdgAutostartLoginItem entry(QFileInfo(path).absolutePath(), QStringLiteral("/usr/bin/Quillmar"));
            const FileSizeLimit full(limit);
            try {
                entry.registerItem();
            } catch (const platform::LoginItemError& error) {
                return error.userMessage();
            }
            return QStringLiteral("registered");
        }
        case Writer::logExport: {
            OSLogViewModel::Options options;
            options.exportDirectory = QFileInfo(path).absolutePath();
            options.now = [] { return QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC); };
            OSLogViewModel model(options);
            const QString failure = QStringLiteral("Failed to write the log export: ");
            const FileSizeLimit full(limit);
            model.update();
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 30000);
                QCOMPARE(model.logFile(), QString());
            }();
            return test::logLines(QMLogger::generic().category()).filter(failure).join(u'\n');
        }
        case Writer::typingRecord: {
            platform::TypingRecord record(path);
            record.setLayout(QByteArray("evdev\0pc105\0de\0\0", 16));
            record.setLocks(2);
            QList<platform::TypingRecord::Binding> keys;
            for (int code = 200; code < 240; ++code) {
                keys.append({ code, quint32(0x1000000 + code) });
            }
            record.setKeys(keys);
            Warnings warnings;
            {
                const FileSizeLimit full(limit);
                record.save();
            }
            return warnings.lines().join(u'\n');
        }
        }
        return {};
    }

    // File > Export… over an earlier export, as a user does it: the password in the sheet, Return,
    // the file chosen in the save panel.
    QString exportThroughTheSheet(const QString& path, rlim_t limit)
    {
        test::SignedInVault vault;
        const std::shared_ptr<User> ann = vault.signIn(DiskOwner, u"ann@example.com"_qs, u"Ann"_qs);
        vault.answerLogins(DiskOwner, u"ann@example.com"_qs, u"Ann"_qs, u"right"_qs);
        for (int item = 0; item < 20; ++item) {
            vault.vault().addItem(DiskOwner,
                websiteItem(QStringLiteral("user%1").arg(item), QStringLiteral("https://site%1.example").arg(item)));
        }
        test::await(vault.managerOf(*ann)->reloadAllVaultObject());
        const auto chooser = std::make_shared<test::ScriptedFileChooser>();
        test::ManualClock clock;
        QWidget window;
        window.show();
        auto* view = new ExportPasswordView(ann, { vault.client(), chooser, &clock });
        const QPointer<SheetHost> sheet = QMSheet::present(&window, view, NotificationCenter::defaultCenter(), clock);
        auto* field = view->findChild<PasswordField*>(QStringLiteral("passwordField"));
        const QPointer<QLabel> errorLine = view->findChild<QLabel*>(QStringLiteral("errorLine"));
        QString shown;
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(sheet));
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QTest::keyClicks(field, u"right"_qs);
            chooser->answer(path);
            const FileSizeLimit full(limit);
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!sheet || errorLine->text().trimmed() != QString(), 30000);
            // The sheet stays open with the reason in its red line, and nothing says it was exported.
            QVERIFY(sheet && sheet->isVisible());
            shown = errorLine->text();
            QVERIFY(errorLine->styleSheet().contains(colorOf(ColorName::red).name()));
            QVERIFY(test::logLines(QMLogger::importer().category()).filter(u"Exported"_qs).isEmpty());
        }();
        return shown;
    }

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void aWriteThatFailsKeepsTheOldFile_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("old");
        // The most bytes the disk takes in one file: below what each writer writes, above its lock file.
        QTest::addColumn<int>("limit");

        QTest::newRow("export over an earlier export")
            << Writer::exportSheet << "Quillmar-Passwords.csv"
            << QByteArray("name,url,username,password\nOld,https://old.example,me,pw\n") << 256;
        QByteArray settings = "{\n    \"sidebarKeysExpanded\": true";
        for (int key = 1; key < 40; ++key) {
            settings += ",\n    \"setting" + QByteArray::number(key) + "\": " + QByteArray::number(key);
        }
        settings += "\n}\n";
        QTest::newRow("a setting among others") << Writer::settings << "suite.json" << settings << 512;
        QTest::newRow("autostart entry") << Writer::autostartEntry << "Quillmar.desktop"
                                         << platform::XdgAutostartLoginItem::entryText(u"/opt/Quillmar"_qs) << 64;
        QTest::newRow("log export") << Writer::logExport << "Quillmar-Mac-Log-2024-03-01_09-30-00.txt"
                                    << QByteArray("Version: 1.0 - macOS Debian\n\nold lines\n") << 32;
        QTest::newRow("typing record") << Writer::typingRecord << "typing-record"
                                       << QByteArray("writer 1 2\nlayout 6576646576\nlocks 0\nkey 8 97\n") << 64;
    }
    void aWriteThatFailsKeepsTheOldFile()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        QFETCH(QByteArray, old);
        QFETCH(int, limit);
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString path = QDir(folder).filePath(name);
        writePlainly(path, old);
        {
            const FileSizeLimit probe { rlim_t(limit) };
            if (!probe.isSet()) {
                QSKIP("the file size limit cannot be set here");
            }
        }

        const QString reported = writeOver(writer, path, rlim_t(limit));
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(reported.contains(qt_error_string(EFBIG)), qPrintable(reported));
        QCOMPARE(contentOf(path), old);
        // Nothing half written is left beside it (a settings file keeps its lock's file).
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(name + QStringLiteral(".lock"));
        QCOMPARE(names, QStringList { name });
    }
};

QTEST_MAIN(TestFullDiskWrites)
#include "TestFullDiskWrites.moc"
