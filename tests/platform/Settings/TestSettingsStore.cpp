#include <QSignalSpy>
#include <QTest>
#include <QStandardPaths>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include "platform/Settings/SettingKey.h"
#include "platform/Settings/SettingsStore.h"
#include "platform/Settings/SettingsStoreFactory.h"
#include "platform/Settings/SettingsChanges.h"
#include "platform/Settings/linux/FileSettingsStore.h"
#include "platform/Settings/linux/SettingsFileFormat.h"
#include "platform/Settings/memory/MemorySettingsStore.h"

using namespace quillmar::platform;

namespace {

enum class Mode : int { off = 0, seven = 7, negative = -1 };

} // namespace

template <>
inline constexpr auto quillmar::enumTable<Mode> = quillmar::makeEnumTable<Mode, int>(
    u"Mode", { { Mode::off, 0 }, { Mode::seven, 7 }, { Mode::negative, -1 } });

namespace {

constexpr SettingKey<bool> flagKey { u"flag", true };
constexpr SettingKey<Mode> modeKey { u"mode", Mode::off };

void writeSettingsFile(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    QVERIFY(file.commit());
}

// The owner, group and other bits of a file's mode; Qt adds the current user's as a fourth set.
QFile::Permissions modeOf(const QString& path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every backend must read a stored value back only as the type it was stored as.
    void typedReadsFallBackToDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expectedFlag");
        QTest::addColumn<Mode>("expectedMode");
        QTest::newRow("absent") << QVariant() << true << Mode::off;
        QTest::newRow("false") << QVariant(false) << false << Mode::off;
        QTest::newRow("integer of a case") << QVariant(7) << true << Mode::seven;
        QTest::newRow("negative case") << QVariant(qint64(-1)) << true << Mode::negative;
        QTest::newRow("integer of no case") << QVariant(3) << true << Mode::off;
        QTest::newRow("whole double") << QVariant(7.0) << true << Mode::seven;
        QTest::newRow("fraction") << QVariant(7.5) << true << Mode::off;
        QTest::newRow("text of a number") << QVariant(QStringLiteral("7")) << true << Mode::off;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true << Mode::off;
    }
    void typedReadsFallBackToDefault()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expectedFlag);
        QFETCH(Mode, expectedMode);

        MemorySettingsStore memory(QStringLiteral("suite"));
        QTemporaryDir directory;
        {
            FileSettingsStore writer(QStringLiteral("suite"), directory.path());
            writer.setRawValue(QStringLiteral("flag"), stored);
            writer.setRawValue(QStringLiteral("mode"), stored);
        }
        // A fresh process reads what the file holds, not what the writer cached.
        FileSettingsStore file(QStringLiteral("suite"), directory.path());
        memory.setRawValue(QStringLiteral("flag"), stored);
        memory.setRawValue(QStringLiteral("mode"), stored);

        for (const SettingsStore* store :
            { static_cast<const SettingsStore*>(&memory), static_cast<const SettingsStore*>(&file) }) {
            QCOMPARE(store->value(flagKey), expectedFlag);
            QCOMPARE(store->value(modeKey), expectedMode);
        }
    }

    void typedWritesSurviveReopening()
    {
        QTemporaryDir directory;
        {
            FileSettingsStore store(QStringLiteral("group.test"), directory.path());
            store.setValue(flagKey, false);
            store.setValue(modeKey, Mode::negative);
            store.setValue(SettingKey<QString> { u"name", {} }, QStringLiteral("Work Mac"));
        }
        FileSettingsStore reopened(QStringLiteral("group.test"), directory.path());
        QCOMPARE(reopened.filePath(), directory.filePath(QStringLiteral("group.test.json")));
        QCOMPARE(reopened.value(flagKey), false);
        QCOMPARE(reopened.value(modeKey), Mode::negative);
        QCOMPARE(reopened.value(SettingKey<QString> { u"name", {} }), QStringLiteral("Work Mac"));
        QCOMPARE(reopened.rawValue(QStringLiteral("mode")).typeId(), QMetaType::LongLong);

        reopened.removeValue(QStringLiteral("flag"));
        QVERIFY(!reopened.contains(QStringLiteral("flag")));
        QCOMPARE(reopened.value(flagKey), true);
    }

    // A file that cannot be read reads as the defaults and says so in the log. A malformed one is
    // replaced by the next write; one that cannot be opened (a folder in its place) is left alone,
    // and the write that would have lost it is logged.
    void unreadableFileReadsDefaults_data()
    {
        QTest::addColumn<bool>("folderInPlace");
        QTest::addColumn<QString>("reason");
        QTest::newRow("malformed") << false << "not a JSON object";
        QTest::newRow("cannot be opened") << true << "";
    }
    void unreadableFileReadsDefaults()
    {
        QFETCH(bool, folderInPlace);
        QFETCH(QString, reason);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("suite.json"));
        if (folderInPlace) {
            QVERIFY(QDir().mkdir(path));
        } else {
            writeSettingsFile(path, "{\"flag\": false, broken");
        }

        const QRegularExpression unreadable(
            QStringLiteral("^Settings file .*suite\\.json is unreadable \\(.*%1.*\\); using defaults$")
                .arg(QRegularExpression::escape(reason)));
        QTest::ignoreMessage(QtWarningMsg, unreadable);
        FileSettingsStore store(QStringLiteral("suite"), directory.path());
        QCOMPARE(store.value(flagKey), true);
        QVERIFY(store.keys().isEmpty());

        QSignalSpy changes(&store, &SettingsStore::valueChanged);
        if (folderInPlace) {
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("^Could not write mode to settings file .*suite\\.json")));
        }
        store.setValue(modeKey, Mode::seven);
        QCOMPARE(changes.size(), folderInPlace ? 0 : 1);
        QCOMPARE(store.value(modeKey), folderInPlace ? Mode::off : Mode::seven);
        QCOMPARE(QFileInfo(path).isDir(), folderInPlace);
        if (folderInPlace) {
            QTest::ignoreMessage(QtWarningMsg, unreadable);
        }
        FileSettingsStore reopened(QStringLiteral("suite"), directory.path());
        QCOMPARE(reopened.value(modeKey), folderInPlace ? Mode::off : Mode::seven);
    }

    // The suite is private to the user: a folder we create and the file after any write of ours.
    void suiteFileIsPrivateToTheUser_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QByteArray>("existingFile"); // null: no file yet
        QTest::addColumn<bool>("throughFactory");
        QTest::newRow("new folder") << false << QByteArray() << false;
        QTest::newRow("empty folder") << true << QByteArray() << false;
        QTest::newRow("file readable by others") << true << QByteArray(R"({"flag": false})") << false;
        // The program opens its suites through the factory, which makes the folder before the store does.
        QTest::newRow("new folder and parent, made by the factory") << false << QByteArray() << true;
        QTest::newRow("existing folder, through the factory") << true << QByteArray() << true;
    }
    void suiteFileIsPrivateToTheUser()
    {
        QFETCH(bool, folderExists);
        QFETCH(QByteArray, existingFile);
        QFETCH(bool, throughFactory);
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        const auto everyone = ownerOnly | QFile::ReadGroup | QFile::ReadOther;
        QTemporaryDir parent;
        const QString folder = throughFactory && !folderExists ? parent.filePath(QStringLiteral("config/Quillmar"))
                                                               : parent.filePath(QStringLiteral("Quillmar"));
        if (folderExists) {
            QVERIFY(QDir().mkdir(folder, everyone | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        }
        const QString path = QDir(folder).filePath(QStringLiteral("suite.json"));
        if (!existingFile.isNull()) {
            writeSettingsFile(path, existingFile);
            QVERIFY(QFile::setPermissions(path, everyone));
        }
        const auto folderPermissions = QFileInfo(folder).permissions();

        const std::unique_ptr<SettingsStore> opened = throughFactory
            ? makeSettingsStore(QStringLiteral("suite"), folder)
            : std::make_unique<FileSettingsStore>(QStringLiteral("suite"), folder);
        QVERIFY(dynamic_cast<FileSettingsStore*>(opened.get()));
        SettingsStore& store = *opened;
        if (!folderExists) {
            QCOMPARE(modeOf(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            QCOMPARE(QFileInfo(folder).permissions(), folderPermissions);
        }
        for (const Mode mode : { Mode::seven, Mode::negative }) {
            store.setValue(modeKey, mode);
            QCOMPARE(modeOf(path), ownerOnly);
        }
        store.removeValue(QStringLiteral("mode"));
        QCOMPARE(modeOf(path), ownerOnly);
        FileSettingsStore reopened(QStringLiteral("suite"), folder);
        QCOMPARE(reopened.value(flagKey), existingFile.isNull());
    }

    // Names another writer stored in a form that cannot be looked up are neither listed nor announced.
    void listsOnlyNamesThatReadBack()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("suite.json"));
        const QByteArray contents
            = "{\"flag\": false, \"group/name\": \"x\", \"/lead\": 1, \"trail/\": 2, \"a//b\": 3, "
              "\"\": 4, \"back\\\\slash\": [1, null], \"nested\": {\"a/\": {}}}";
        writeSettingsFile(path, contents);
        FileSettingsStore store(QStringLiteral("suite"), directory.path());

        QStringList keys = store.keys();
        keys.sort();
        QCOMPARE(keys,
            (QStringList { QStringLiteral("back\\slash"), QStringLiteral("flag"), QStringLiteral("group/name"),
                QStringLiteral("nested") }));
        for (const QString& key : keys) {
            QVERIFY2(store.rawValue(key).isValid(), qPrintable(key));
        }
        // The format read from the bytes in memory, as the fuzzer reads it, lists and reads what the store does.
        const std::optional<QVariantMap> file = SettingsFileFormat::read(contents);
        QVERIFY(file);
        const QVariantMap inMemory = SettingsFileFormat::readableContents(*file);
        QCOMPARE(inMemory.keys(), keys);
        for (const QString& key : keys) {
            QVERIFY2(sameStoredValue(inMemory.value(key), store.rawValue(key)), qPrintable(key));
        }

        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        writeSettingsFile(path,
            QByteArray(contents).replace("\"flag\": false", "\"flag\": true").replace("\"/lead\": 1", "\"/lead\": 5"));
        store.reload();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("flag"));

        // A write leaves the names it cannot read as they were.
        store.setValue(modeKey, Mode::seven);
        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const std::optional<QVariantMap> written = SettingsFileFormat::read(stored.readAll());
        QVERIFY(written);
        QCOMPARE(written->value(QStringLiteral("/lead")).toInt(), 5);
        QCOMPARE(written->value(QStringLiteral("a//b")).toInt(), 3);
    }

    // Two processes write the suite, each without having read the other's last write: both writes stay.
    void aWriteKeepsWhatAnotherWriterWrote()
    {
        QTemporaryDir directory;
        FileSettingsStore first(QStringLiteral("suite"), directory.path());
        FileSettingsStore second(QStringLiteral("suite"), directory.path());
        first.setValue(modeKey, Mode::seven);
        second.setValue(flagKey, false);
        first.removeValue(QStringLiteral("absent"));

        FileSettingsStore reopened(QStringLiteral("suite"), directory.path());
        QCOMPARE(reopened.value(modeKey), Mode::seven);
        QCOMPARE(reopened.value(flagKey), false);
        // Each writer sees what it wrote along with the other's.
        QCOMPARE(second.value(modeKey), Mode::seven);
        QCOMPARE(first.value(flagKey), false);
    }

    void announcesOnlyRealChanges()
    {
        MemorySettingsStore memory(QStringLiteral("suite"));
        QTemporaryDir directory;
        FileSettingsStore file(QStringLiteral("suite"), directory.path());
        for (SettingsStore* store : { static_cast<SettingsStore*>(&memory), static_cast<SettingsStore*>(&file) }) {
            QSignalSpy spy(store, &SettingsStore::valueChanged);
            store->setValue(modeKey, Mode::seven);
            store->setValue(modeKey, Mode::seven);
            store->removeValue(QStringLiteral("mode"));
            store->removeValue(QStringLiteral("mode"));
            QCOMPARE(spy.size(), 2);
            QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("mode"));
        }
    }

    void announcesWritesOfAnotherProcess()
    {
        QTemporaryDir directory;
        FileSettingsStore store(QStringLiteral("suite"), directory.path());
        store.setValue(flagKey, true);
        store.setValue(modeKey, Mode::seven);
        QSignalSpy spy(&store, &SettingsStore::valueChanged);

        // Another process replaces the file: one key changed, one removed, one added.
        writeSettingsFile(store.filePath(), R"({"flag": true, "other": "x"})");

        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 5000);
        QStringList keys { spy.at(0).at(0).toString(), spy.at(1).at(0).toString() };
        keys.sort();
        QCOMPARE(keys, (QStringList { QStringLiteral("mode"), QStringLiteral("other") }));
        QCOMPARE(store.value(modeKey), Mode::off);
    }

    // Each change of the observed key reaches the slot as its typed value, whoever made it; other
    // keys and writes of the same value do not.
    void connectedSettingSeesEveryChangeOfItsKey()
    {
        QTemporaryDir directory;
        FileSettingsStore store(QStringLiteral("suite"), directory.path());
        QObject context;
        QList<Mode> seen;
        connectSetting(store, modeKey, &context, [&seen](Mode mode) { seen.append(mode); });

        store.setValue(modeKey, Mode::seven);
        store.setValue(modeKey, Mode::seven);
        store.setValue(flagKey, false);
        store.setRawValue(QStringLiteral("mode"), 3); // no case: reads as the default
        store.removeValue(QStringLiteral("mode"));
        QCOMPARE(seen, (QList<Mode> { Mode::seven, Mode::off, Mode::off }));

        writeSettingsFile(store.filePath(), R"({"mode": -1, "flag": true})");
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 4, 5000);
        QCOMPARE(seen.last(), Mode::negative);

        // The connection ends with its context.
        QObject* gone = new QObject;
        int calls = 0;
        connectSetting(store, flagKey, gone, [&calls](bool) { ++calls; });
        delete gone;
        store.setValue(flagKey, false);
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "TestSettingsStore.moc"
