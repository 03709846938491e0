#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/FaviconService/FaviconServiceError.h"
#include "platform/FaviconService/linux/DBusFaviconService.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/FakeIconSite.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar;
using platform::FaviconServiceError;
using test::FakeIconSite;

namespace {

// A PNG larger than the service takes, of noise (which does not compress).
QByteArray oversizedPng()
{
    QImage image(700, 700, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = random.generate();
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "PNG").write(image);
    return bytes;
}

// WebP is stored lossy: its colours come back within a step.
bool near(QColor actual, QColor expected)
{
    return test::nearColour(actual, expected, 2) && actual.alpha() == 255;
}

QByteArray page(const QByteArray& links)
{
    return "<!doctype html><html><head><title>site</title>" + links + "</head><body>hello</body></html>";
}

} // namespace

// The real service program, started by a private bus from its activation file, fetching from local
// TLS sites and answering through the product's own client.
class TestPictoloadProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeIconSite m_site;
    test::PrivateDBusDaemon m_daemon;
    std::unique_ptr<platform::DBusFaviconService> m_client;

    QByteArray load(const QString& host) { return test::await(m_client->loadImage(host)); }

    QString callFrom(const QString& program, const QString& host)
    {
        QProcess client;
        // The sites live in this process: its event loop runs while the client waits.
        QSignalSpy finished(&client, &QProcess::finished);
        client.start(program, { m_daemon.address(), host });
        [&] { QVERIFY(finished.wait(30000)); }();
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty()) {
            QSKIP("dbus-daemon is not installed");
        }
        m_site.serve(u"small.test"_qs, u"/"_qs, FakeIconSite::page(page("<link rel=icon href=/i.png>")));
        m_site.serve(
            u"small.test"_qs, u"/i.png"_qs, FakeIconSite::icon(FakeIconSite::encoded({ 16, 16 }, "PNG", Qt::red)));
        // The largest of a page's icons wins, whatever its shape or format.
        m_site.serve(u"wide.test"_qs, u"/"_qs,
            FakeIconSite::page(page("<link rel=\"shortcut icon\" href=/s.gif>"
                                    "<link rel=apple-touch-icon href=https://cdn.test/touch.webp>")));
        m_site.serve(
            u"wide.test"_qs, u"/s.gif"_qs, FakeIconSite::icon(FakeIconSite::encoded({ 32, 32 }, "GIF", Qt::red)));
        m_site.serve(u"wide.test"_qs, u"/favicon.ico"_qs,
            FakeIconSite::icon(FakeIconSite::encoded({ 48, 48 }, "ICO", Qt::red), "image/x-icon"));
        m_site.serve(u"cdn.test"_qs, u"/touch.webp"_qs,
            FakeIconSite::icon(FakeIconSite::encoded({ 512, 300 }, "WEBP", Qt::blue), "image/webp"));
        // Redirects are followed to another host, https only and at most five.
        m_site.serve(u"moved.test"_qs, u"/"_qs, FakeIconSite::redirect("https://small.test/"));
        m_site.serve(u"moved.test"_qs, u"/favicon.ico"_qs, FakeIconSite::redirect("http://small.test/i.png"));
        m_site.serve(u"loop.test"_qs, u"/"_qs, FakeIconSite::redirect("/"));
        m_site.serve(u"loop.test"_qs, u"/favicon.ico"_qs, FakeIconSite::redirect("/favicon.ico"));
        // Nothing readable: the page's icon is broken, and the site has no favicon.
        m_site.serve(u"broken.test"_qs, u"/"_qs, FakeIconSite::page(page("<link rel=icon href=/b.png>")));
        m_site.serve(u"broken.test"_qs, u"/b.png"_qs, FakeIconSite::icon("\x89PNG\r\n\x1a\nnot really"));
        m_site.serve(u"empty.test"_qs, u"/"_qs, FakeIconSite::status(404));
        // A body over the cap is dropped (else its noise would win as the largest icon), and one that
        // stalls is given up: the small icons beside them are served.
        m_site.serve(u"big.test"_qs, u"/"_qs,
            FakeIconSite::page(page("<link rel=icon href=/big.png><link rel=icon href=/slow.png>")));
        m_site.serve(u"big.test"_qs, u"/big.png"_qs, FakeIconSite::unannounced(oversizedPng()));
        m_site.serve(u"big.test"_qs, u"/slow.png"_qs, FakeIconSite::stalled());
        m_site.serve(
            u"big.test"_qs, u"/favicon.ico"_qs, FakeIconSite::icon(FakeIconSite::encoded({ 16, 16 }, "PNG", Qt::red)));
        m_site.refuse(u"down.test"_qs);

        QVERIFY(m_dir.isValid());
        const QString siteMap = m_dir.filePath(u"sites"_qs);
        QVERIFY(m_site.writeSiteMap(siteMap));
        QVERIFY(QDir(m_dir.path()).mkdir(u"services"_qs));
        QFile activation(m_dir.filePath(u"services/com.quillmar.Pictoload.service"_qs));
        QVERIFY(activation.open(QIODevice::WriteOnly));
        activation.write(
            QStringLiteral("[D-BUS Service]\nName=com.quillmar.Pictoload\nExec=%1 --site-map %2 --ca-file %3 "
                           "--trust %4 --trust %5\n")
                .arg(QStringLiteral(QUILLMAR_PICTOLOAD), siteMap, FakeIconSite::caFile(),
                    QCoreApplication::applicationFilePath(), QStringLiteral(QUILLMAR_PICTOLOAD_TEST_CLIENT))
                .toUtf8());
        activation.close();

        const std::optional<QString> failure = m_daemon.start(m_dir.filePath(u"services"_qs));
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
        QDBusConnection bus = QDBusConnection::connectToBus(m_daemon.address(), u"client"_qs);
        m_client
            = std::make_unique<platform::DBusFaviconService>(bus, std::make_shared<platform::DBusPeerIdentities>(bus),
                platform::IpcTrust(::getuid(), { QStringLiteral(QUILLMAR_PICTOLOAD) }));
    }

    void cleanupTestCase() { m_daemon.stop(); }

    void iconsComeBackAsTheStretchedSquare_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("16×16") << u"small.test"_qs << QColor(Qt::red);
        QTest::newRow("512×300 beside smaller ones") << u"wide.test"_qs << QColor(Qt::blue);
        QTest::newRow("redirected") << u"moved.test"_qs << QColor(Qt::red);
        QTest::newRow("beside too large and stalled ones") << u"big.test"_qs << QColor(Qt::red);
    }

    void iconsComeBackAsTheStretchedSquare()
    {
        QFETCH(QString, host);
        QFETCH(QColor, colour);
        const QImage icon = QImage::fromData(load(host), "PNG");
        QCOMPARE(icon.size(), QSize(128, 128));
        // Stretched over the whole square: its corners are the icon's, not transparent margins.
        for (const QPoint corner : { QPoint(0, 0), QPoint(127, 0), QPoint(0, 127), QPoint(127, 127), QPoint(64, 64) }) {
            QVERIFY2(near(icon.pixelColor(corner), colour), qPrintable(icon.pixelColor(corner).name(QColor::HexArgb)));
        }
    }

    void failuresCarryTheirErrors_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("siteAnswered");
        const QString loader = u"com.quillmar.Pictoload.LoaderError"_qs;
        const QString finder = u"com.quillmar.Pictoload.FinderError"_qs;
        QTest::newRow("not a plain host") << u"exa mple.com"_qs << loader << -1 << true;
        QTest::newRow("a host with a port") << u"small.test:443"_qs << loader << -1 << true;
        QTest::newRow("no readable icon") << u"broken.test"_qs << loader << -2 << true;
        QTest::newRow("nothing to download") << u"empty.test"_qs << finder << 0 << true;
        QTest::newRow("redirect loops") << u"loop.test"_qs << finder << 0 << true;
        QTest::newRow("unreachable") << u"down.test"_qs << finder << 0 << false;
    }

    void failuresCarryTheirErrors()
    {
        QFETCH(QString, host);
        QFETCH(QString, domain);
        QFETCH(int, code);
        QFETCH(bool, siteAnswered);
        const QStringList before = m_site.requests();
        try {
            load(host);
            QFAIL("no error");
        } catch (const FaviconServiceError& error) {
            QCOMPARE(error.domain(), domain);
            QCOMPARE(error.code(), code);
            QCOMPARE(error.siteAnswered(), siteAnswered);
        }
        if (code == -1) {
            QCOMPARE(m_site.requests(), before);
        }
    }

    void twoCallsAtOnceAreEachAnsweredOnce()
    {
        auto first = m_client->loadImage(u"small.test"_qs);
        auto second = m_client->loadImage(u"wide.test"_qs);
        QVERIFY(near(QImage::fromData(test::await(std::move(second))).pixelColor(0, 0), Qt::blue));
        QVERIFY(near(QImage::fromData(test::await(std::move(first))).pixelColor(0, 0), Qt::red));
    }

    // Only the trusted program file itself is served: a copy of it is refused and logged.
    void callersAreCheckedByTheirProgramFile()
    {
        const QString client = QStringLiteral(QUILLMAR_PICTOLOAD_TEST_CLIENT);
        const QString served = callFrom(client, u"small.test"_qs);
        QVERIFY2(served.startsWith(u"png "), qPrintable(served + m_daemon.errorOutput()));
        const QString copy = m_dir.filePath(u"pictoload-test-client"_qs);
        QVERIFY(QFile::copy(client, copy));
        QCOMPARE(callFrom(copy, u"small.test"_qs), u"error org.freedesktop.DBus.Error.AccessDenied"_qs);
        QTRY_VERIFY(m_daemon.errorOutput().contains(u"Rejecting remote process "_qs + copy));
    }
};

QTEST_GUILESS_MAIN(TestPictoloadProcess)
#include "TestPictoloadProcess.moc"
