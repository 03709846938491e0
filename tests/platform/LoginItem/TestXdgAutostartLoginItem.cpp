#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "platform/LoginItem/linux/XdgAutostartLoginItem.h"

using namespace quillmar::platform;

// The autostart entry as a freedesktop session reads it: written, read back, hidden by the user,
// removed, and a folder that cannot be made.
class TestXdgAutostartLoginItem : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString folder() const { return m_dir.path() + QStringLiteral("/autostart"); }

private Q_SLOTS:
    void init() { QDir(folder()).removeRecursively(); }

    void registeringWritesOneEntryThatStartsTheProgram()
    {
        XdgAutostartLoginItem item(folder(), QStringLiteral("/opt/quillmar/bin/Quillmar"));
        QCOMPARE(item.status(), LoginItemStatus::notRegistered);
        item.registerItem();
        QCOMPARE(item.status(), LoginItemStatus::enabled);
        QCOMPARE(item.entryPath(), folder() + QStringLiteral("/Quillmar.desktop"));

        QSettings entry(item.entryPath(), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Quillmar"));

        item.registerItem(); // again: still one entry
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 1);
        item.unregisterItem();
        QCOMPARE(item.status(), LoginItemStatus::notRegistered);
        item.unregisterItem(); // nothing left to remove is no failure
    }

    void execLineQuotesThePath_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QByteArray>("execLine");
        QTest::newRow("plain") << "/usr/bin/Quillmar" << QByteArray("Exec=\"/usr/bin/Quillmar\"");
        QTest::newRow("blank") << "/home/a b/Quillmar" << QByteArray("Exec=\"/home/a b/Quillmar\"");
        QTest::newRow("shell characters")
            << "/x/$HOME`id`\"/Q" << QByteArray("Exec=\"/x/\\\\$HOME\\\\`id\\\\`\\\\\"/Q\"");
        QTest::newRow("percent") << "/x/100%/Q" << QByteArray("Exec=\"/x/100%%/Q\"");
    }
    void execLineQuotesThePath()
    {
        QFETCH(QString, executable);
        QFETCH(QByteArray, execLine);
        const QList<QByteArray> lines = XdgAutostartLoginItem::entryText(executable).split('\n');
        QVERIFY2(lines.contains(execLine), XdgAutostartLoginItem::entryText(executable).constData());
    }

    void entriesTheUserSwitchedOffCountAsNotRegistered_data()
    {
        QTest::addColumn<QByteArray>("extraLine");
        QTest::addColumn<LoginItemStatus>("status");
        QTest::newRow("as written") << QByteArray() << LoginItemStatus::enabled;
        QTest::newRow("hidden") << QByteArray("Hidden=true") << LoginItemStatus::notRegistered;
        QTest::newRow("autostart disabled")
            << QByteArray("X-GNOME-Autostart-enabled=false") << LoginItemStatus::notRegistered;
    }
    void entriesTheUserSwitchedOffCountAsNotRegistered()
    {
        QFETCH(QByteArray, extraLine);
        QFETCH(LoginItemStatus, status);
        XdgAutostartLoginItem item(folder(), QStringLiteral("/usr/bin/Quillmar"));
        item.registerItem();
        QByteArray text = XdgAutostartLoginItem::entryText(QStringLiteral("/usr/bin/Quillmar"));
        text.replace("X-GNOME-Autostart-enabled=true\n", "");
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text + extraLine + '\n');
        file.close();
        QCOMPARE(item.status(), status);
    }

    void aFolderThatCannotBeMadeFailsTheRegistration()
    {
        // A plain file where the folder should be.
        QFile blocker(folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostartLoginItem item(folder(), QStringLiteral("/usr/bin/Quillmar"));
        QVERIFY_THROWS_EXCEPTION(LoginItemError, item.registerItem());
        QCOMPARE(item.status(), LoginItemStatus::notRegistered);
    }
};

QTEST_GUILESS_MAIN(TestXdgAutostartLoginItem)
#include "TestXdgAutostartLoginItem.moc"
