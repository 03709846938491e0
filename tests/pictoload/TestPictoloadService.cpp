#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include "base/LogStore.h"
#include "pictoload/IconFinder.h"
#include "pictoload/PictoloadError.h"
#include "pictoload/PictoloadService.h"
#include "platform/Ipc/memory/MemoryPeerIdentities.h"
#include "tests/support/FakeIconSite.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar;
using pictoload::PictoloadError;
using pictoload::PictoloadService;
using platform::IpcPeerIdentity;

namespace {

// Holds the calls for "held.example" until released.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

platform::ExecutableIdentity identify(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return { path, quint64(info.st_dev), quint64(info.st_ino) };
}

} // namespace

Q_DECLARE_METATYPE(std::optional<IpcPeerIdentity>)

// The service's bus object on a private bus, with the callers' identities set by the test and a
// scripted loader in place of the network.
class TestPictoloadService : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;
    std::shared_ptr<platform::MemoryPeerIdentities> m_identities = std::make_shared<platform::MemoryPeerIdentities>();
    Gate m_gate;
    QStringList m_loaded;

    QCoro::Task<QByteArray> load(QString host)
    {
        m_loaded.append(host);
        if (host == u"held.example") {
            co_await qCoro(&m_gate, &Gate::released);
        }
        if (host == u"noicon.example") {
            throw PictoloadError::loader(u"FailedToLoadFavicon", u"No website icon found"_qs);
        }
        co_return "png of " + host.toUtf8();
    }

    std::unique_ptr<PictoloadService> makeService(
        int idleExitMs = PictoloadService::IdleExitMs, PictoloadService::Loader loader = {})
    {
        if (!loader) {
            loader = [this](QString host) { return load(std::move(host)); };
        }
        QDBusConnection bus(u"service"_qs);
        auto service = std::make_unique<PictoloadService>(bus, m_identities,
            platform::IpcTrust(::getuid(), { QCoreApplication::applicationFilePath() }), std::move(loader), idleExitMs);
        bus.registerObject(u"/com/quillmar/Pictoload"_qs, u"com.quillmar.Pictoload"_qs, service.get(),
            QDBusConnection::ExportAllSlots);
        return service;
    }

    static QDBusPendingCall ask(const QString& host)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(u"com.quillmar.Pictoload"_qs, u"/com/quillmar/Pictoload"_qs,
            u"com.quillmar.Pictoload"_qs, u"LoadImageFrom"_qs);
        call << host;
        return QDBusConnection(u"caller"_qs).asyncCall(call);
    }

    static QDBusMessage answer(QDBusPendingCall pending)
    {
        [&] { QTRY_VERIFY(pending.isFinished()); }();
        return pending.reply();
    }

    static QString caller() { return QDBusConnection(u"caller"_qs).baseService(); }
    static IpcPeerIdentity trusted()
    {
        const QString program = QCoreApplication::applicationFilePath();
        return { ::getuid(), qint64(::getpid()), identify(program), false };
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty()) {
            QSKIP("dbus-daemon is not installed");
        }
        const std::optional<QString> failure = m_daemon.start();
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
        QVERIFY(QDBusConnection::connectToBus(m_daemon.address(), u"service"_qs)
                    .registerService(u"com.quillmar.Pictoload"_qs));
        QVERIFY(QDBusConnection::connectToBus(m_daemon.address(), u"caller"_qs).isConnected());
    }

    void init()
    {
        LogStore::shared().clear();
        m_loaded.clear();
    }

    void cleanupTestCase() { m_daemon.stop(); }

    void refusesUntrustedCallersBeforeLoading_data()
    {
        QTest::addColumn<std::optional<IpcPeerIdentity>>("identity");
        QTest::addColumn<QString>("logged");
        IpcPeerIdentity noPid = trusted();
        noPid.pid.reset();
        IpcPeerIdentity otherUser = trusted();
        otherUser.uid += 1;
        IpcPeerIdentity unreadable = trusted();
        unreadable.executable.reset();
        const QString program = QCoreApplication::applicationFilePath();
        QTest::newRow("unknown to the bus") << std::optional<IpcPeerIdentity>() << u"Rejecting remote process -1"_qs;
        QTest::newRow("no process") << std::optional(noPid) << u"Rejecting remote process -1"_qs;
        QTest::newRow("another user") << std::optional(otherUser) << u"Rejecting remote process "_qs + program;
        QTest::newRow("unreadable program") << std::optional(unreadable) << u"Rejecting remote process Unknown Id"_qs;
    }

    void refusesUntrustedCallersBeforeLoading()
    {
        QFETCH(std::optional<IpcPeerIdentity>, identity);
        QFETCH(QString, logged);
        auto service = makeService();
        if (identity) {
            m_identities->set(caller(), *identity);
        } else {
            m_identities->remove(caller());
        }
        const QDBusMessage reply = answer(ask(u"example.com"_qs));
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), u"org.freedesktop.DBus.Error.AccessDenied"_qs);
        QCOMPARE(test::logLines(u"Pictoload", LogLevel::Error), QStringList { logged });
        QVERIFY(m_loaded.isEmpty());
    }

    // Each call runs on its own and is answered once, with its bytes or its error; the service only
    // asks to stop once nothing is under way.
    void servesTrustedCallersEachCallOnItsOwn()
    {
        auto service = makeService(0);
        QSignalSpy idle(service.get(), &PictoloadService::idle);
        QVERIFY(idle.wait());
        m_identities->set(caller(), trusted());

        QDBusPendingCall held = ask(u"held.example"_qs);
        const QDBusMessage served = answer(ask(u"example.com"_qs));
        QCOMPARE(served.arguments(), QVariantList { QByteArray("png of example.com") });
        const QDBusMessage failed = answer(ask(u"noicon.example"_qs));
        QCOMPARE(failed.errorName(), u"com.quillmar.Pictoload.LoaderError.FailedToLoadFavicon"_qs);
        QCOMPARE(failed.errorMessage(), u"No website icon found"_qs);
        QVERIFY(!held.isFinished());
        QCOMPARE(idle.size(), 1);

        Q_EMIT m_gate.released();
        QCOMPARE(answer(held).arguments(), QVariantList { QByteArray("png of held.example") });
        QTRY_COMPARE(idle.size(), 2);
        QCOMPARE(m_loaded, (QStringList { u"held.example"_qs, u"example.com"_qs, u"noicon.example"_qs }));
        QCOMPARE(test::logLines(u"Pictoload", LogLevel::Error),
            QStringList { u"Failed to load image from <private>: <private>"_qs });
    }

    // A request logs its host and each step that failed, the host and the error kept private.
    void eachRequestLogsItsStepsWithTheHostPrivate_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("logged");
        const QString loading = u"Loading image from <private>..."_qs;
        const QString failed = u"Failed to load image from <private>: <private>"_qs;
        QTest::newRow("served") << u"icon.test"_qs << QStringList { loading };
        QTest::newRow("not a host name") << u"exa mple.com"_qs
                                         << QStringList { loading, u"Invalid hostname: <private>"_qs, failed };
        QTest::newRow("no readable icon")
            << u"broken.test"_qs << QStringList { loading, u"No website icon found on <private>"_qs, failed };
        QTest::newRow("nothing to download") << u"bare.test"_qs << QStringList { loading, failed };
    }

    void eachRequestLogsItsStepsWithTheHostPrivate()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, logged);
        test::FakeIconSite site;
        site.serve(u"icon.test"_qs, u"/favicon.ico"_qs,
            test::FakeIconSite::icon(test::FakeIconSite::encoded({ 16, 16 }, "PNG", Qt::red)));
        site.serve(u"broken.test"_qs, u"/favicon.ico"_qs, test::FakeIconSite::icon("\x89PNG\r\n\x1a\nnot really"));
        site.serve(u"bare.test"_qs, u"/"_qs, test::FakeIconSite::status(404));
        pictoload::SiteAccess access;
        QVERIFY(access.tls.addCaCertificates(test::FakeIconSite::caFile()));
        for (const QString& name : { u"icon.test"_qs, u"broken.test"_qs, u"bare.test"_qs }) {
            access.localPorts.insert(name, site.port(name));
        }
        QNetworkAccessManager network;
        pictoload::IconFinder finder(network, std::move(access));
        auto service = makeService(
            PictoloadService::IdleExitMs, [&finder](QString name) { return finder.loadImage(std::move(name)); });
        m_identities->set(caller(), trusted());

        const QDBusMessage reply = answer(ask(host));
        QCOMPARE(reply.type() == QDBusMessage::ReplyMessage, logged.size() == 1);
        QCOMPARE(test::logLines(u"Pictoload"), logged);
        QCOMPARE(test::logLines(u"Pictoload", LogLevel::Info), QStringList { logged.first() });
    }

    void anIconThatCannotBeEncodedFailsWithItsCode()
    {
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        try {
            pictoload::IconFinder::encode(u"example.com"_qs, icon, "no-such-format");
            QFAIL("no error");
        } catch (const PictoloadError& error) {
            QCOMPARE(error.name(), u"com.quillmar.Pictoload.LoaderError.FailedToEncodeImage"_qs);
        }
        QCOMPARE(
            test::logLines(u"Pictoload", LogLevel::Error), QStringList { u"Failed to encode image of <private>"_qs });
        QCOMPARE(QImage::fromData(pictoload::IconFinder::encode(u"example.com"_qs, icon)).size(), QSize(128, 128));
    }
};

QTEST_GUILESS_MAIN(TestPictoloadService)
#include "TestPictoloadService.moc"
