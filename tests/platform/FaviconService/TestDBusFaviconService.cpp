#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStandardPaths>
#include <QTest>

#include "platform/FaviconService/FaviconServiceError.h"
#include "platform/FaviconService/linux/DBusFaviconService.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar;
using platform::DBusFaviconService;
using platform::FaviconServiceError;

namespace {

// Plays the icon service: answers each host as scripted (bytes, or an error name and message).
class FakePictoload : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillmar.Pictoload")

public:
    QHash<QString, QByteArray> icons;
    QHash<QString, QString> errors;
    QStringList calls;

public Q_SLOTS:
    QByteArray LoadImageFrom(const QString& host)
    {
        calls.append(host);
        if (errors.contains(host)) {
            sendErrorReply(errors.value(host), u"failed: "_qs + host);
            return {};
        }
        return icons.value(host);
    }
};

} // namespace

// The bus client against a private bus on which this test plays the icon service.
class TestDBusFaviconService : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;
    FakePictoload m_fake;

    std::unique_ptr<DBusFaviconService> client(const QStringList& trusted)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_daemon.address(), u"client"_qs);
        return std::make_unique<DBusFaviconService>(
            bus, std::make_shared<platform::DBusPeerIdentities>(bus), platform::IpcTrust(::getuid(), trusted));
    }
    static QStringList thisProgram() { return { QCoreApplication::applicationFilePath() }; }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty()) {
            QSKIP("dbus-daemon is not installed");
        }
        const std::optional<QString> failure = m_daemon.start();
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
    }

    void cleanupTestCase() { m_daemon.stop(); }

    // Before anyone owns the name (and with no activation file on this bus): no service.
    void withoutTheServiceTheLoadFailsForThisRunOnly()
    {
        try {
            test::await(client(thisProgram())->loadImage(u"example.com"_qs));
            QFAIL("no error");
        } catch (const FaviconServiceError& error) {
            QCOMPARE(error.code(), int(DBusFaviconService::NoService));
            QVERIFY(!error.siteAnswered());
        }
        DBusFaviconService noBus(QDBusConnection::connectToBus(u"unix:path=/nonexistent"_qs, u"none"_qs),
            std::make_shared<platform::DBusPeerIdentities>(QDBusConnection(u"none"_qs)),
            platform::IpcTrust(::getuid(), thisProgram()));
        QVERIFY_THROWS_EXCEPTION(FaviconServiceError, test::await(noBus.loadImage(u"example.com"_qs)));
    }

    void servesATrustedOwnerAndMapsItsErrors()
    {
        QDBusConnection service = QDBusConnection::connectToBus(m_daemon.address(), u"service"_qs);
        QVERIFY(service.registerObject(u"/com/quillmar/Pictoload"_qs, &m_fake, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(u"com.quillmar.Pictoload"_qs));
        m_fake.icons.insert(u"example.com"_qs, QByteArray("png bytes"));
        m_fake.errors.insert(u"bad"_qs, u"com.quillmar.Pictoload.LoaderError.InvalidHostname"_qs);
        m_fake.errors.insert(u"noicon.com"_qs, u"com.quillmar.Pictoload.LoaderError.FailedToLoadFavicon"_qs);
        m_fake.errors.insert(u"gone.com"_qs, u"com.quillmar.Pictoload.FinderError.HostNotFound"_qs);
        m_fake.errors.insert(u"empty.com"_qs, u"com.quillmar.Pictoload.FinderError.NoIconFound"_qs);

        auto trusted = client(thisProgram());
        QCOMPARE(test::await(trusted->loadImage(u"example.com"_qs)), QByteArray("png bytes"));
        struct Expected {
            QString host;
            QString domain;
            int code;
            bool siteAnswered;
        };
        for (const Expected& expected : { Expected { u"bad"_qs, u"com.quillmar.Pictoload.LoaderError"_qs, -1, true },
                 Expected { u"noicon.com"_qs, u"com.quillmar.Pictoload.LoaderError"_qs, -2, true },
                 Expected { u"gone.com"_qs, u"com.quillmar.Pictoload.FinderError"_qs, 0, false },
                 Expected { u"empty.com"_qs, u"com.quillmar.Pictoload.FinderError"_qs, 0, true } }) {
            try {
                test::await(trusted->loadImage(expected.host));
                QFAIL("no error");
            } catch (const FaviconServiceError& error) {
                QCOMPARE(error.domain(), expected.domain);
                QCOMPARE(error.code(), expected.code);
                QCOMPARE(error.siteAnswered(), expected.siteAnswered);
                QCOMPARE(error.description(), u"failed: "_qs + expected.host);
            }
        }

        // Owned by a program that is not the product's: refused before any call.
        const qsizetype callsBefore = m_fake.calls.size();
        try {
            test::await(client({ u"/bin/true"_qs })->loadImage(u"example.com"_qs));
            QFAIL("no error");
        } catch (const FaviconServiceError& error) {
            QCOMPARE(error.code(), int(DBusFaviconService::Untrusted));
            QVERIFY(!error.siteAnswered());
        }
        QCOMPARE(m_fake.calls.size(), callsBefore);
    }
};

QTEST_GUILESS_MAIN(TestDBusFaviconService)
#include "TestDBusFaviconService.moc"
