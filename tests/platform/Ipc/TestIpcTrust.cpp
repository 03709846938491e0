#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Ipc/IpcTrust.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

using namespace quillmar;
using platform::IpcPeerIdentity;
using platform::IpcTrust;

// Which callers and owners are trusted: the same user running the trusted file itself.
class TestIpcTrust : public QObject {
    Q_OBJECT

    static platform::ExecutableIdentity identify(const QString& path)
    {
        struct stat info { };
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
            return {};
        }
        return { path, quint64(info.st_dev), quint64(info.st_ino) };
    }

private Q_SLOTS:
    void rejections()
    {
        const QString program = QCoreApplication::applicationFilePath();
        const IpcTrust trust(::getuid(), { program });
        const IpcPeerIdentity trusted { ::getuid(), qint64(::getpid()), identify(program), false };
        QCOMPARE(trust.rejection(trusted), std::nullopt);
        // And as the bus and /proc tell it about this very process.
        const platform::PeerSocketHolder self = platform::ProcPeerProcessResolver().programOf(::getpid());
        QVERIFY(self.executable && self.executable->sameFile(identify(program)));

        QCOMPARE(trust.rejection(std::nullopt), u"Rejecting remote process -1"_qs);
        IpcPeerIdentity noPid = trusted;
        noPid.pid.reset();
        QCOMPARE(trust.rejection(noPid), u"Rejecting remote process -1"_qs);
        IpcPeerIdentity unreadable = trusted;
        unreadable.executable.reset();
        QCOMPARE(trust.rejection(unreadable), u"Rejecting remote process Unknown Id"_qs);
        IpcPeerIdentity otherUser = trusted;
        otherUser.uid += 1;
        QCOMPARE(trust.rejection(otherUser), u"Rejecting remote process "_qs + program);
        IpcPeerIdentity replaced = trusted;
        replaced.executableReplaced = true;
        QCOMPARE(trust.rejection(replaced), u"Rejecting remote process "_qs + program);

        // A copy of the trusted program, even under the trusted name elsewhere, is another file.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QFileInfo(program).fileName());
        QVERIFY(QFile::copy(program, copy));
        const IpcPeerIdentity copied { ::getuid(), qint64(::getpid()), identify(copy), false };
        QCOMPARE(trust.rejection(copied), u"Rejecting remote process "_qs + copy);
    }
};

QTEST_GUILESS_MAIN(TestIpcTrust)
#include "TestIpcTrust.moc"
