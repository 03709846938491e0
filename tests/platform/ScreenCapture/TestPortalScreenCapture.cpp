#include <QTest>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTemporaryDir>
#include <QTimer>

#include "core/PasswordEditing/QRCodeScanner.h"
#include "platform/ScreenCapture/ScreenCaptureFactory.h"
#include "platform/ScreenCapture/linux/PortalScreenCapture.h"
#include "platform/ScreenCapture/linux/X11ScreenCapture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/QRCodeScreen.h"

using namespace quillmar;
using platform::PortalScreenCapture;
using platform::ScreenCaptureError;
using Code = platform::ScreenCaptureErrorCode;

namespace {

const QString SetupCode = QStringLiteral("otpauth://totp/Example:ann?secret=JBSWY3DPEHPK3PXP&issuer=Example");
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One request object of the fake portal; records whether the program closed its dialog.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public Q_SLOTS:
    void Close() { closed = true; }

public:
    bool closed = false;
};

// The desktop's screenshot portal as the program sees it: a request per call, answered by a Response
// signal on the request's path, or by an error, or held open until the program closes it.
class FakeScreenshotPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
    Q_PROPERTY(uint version READ version)

public:
    enum class Answer { respond, fail, hold };

    explicit FakeScreenshotPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    uint version() const { return 2; }

    Answer answer = Answer::respond;
    uint response = 0;
    QString uri;
    QVariantMap options;
    QString handle;
    FakeRequest request;

public Q_SLOTS:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& givenOptions, const QDBusMessage& call)
    {
        Q_UNUSED(parentWindow);
        options = givenOptions;
        QString sender = call.service().mid(1);
        sender.replace(u'.', u'_');
        handle = PortalPath + u"/request/" + sender + u'/' + givenOptions.value(u"handle_token"_qs).toString();
        if (answer == Answer::fail) {
            call.setDelayedReply(true);
            m_bus.send(call.createErrorReply(QDBusError::AccessDenied, u"not allowed"_qs));
            return {};
        }
        m_bus.registerObject(handle, &request, QDBusConnection::ExportAllSlots);
        if (answer == Answer::respond) {
            // The answer follows the call's reply, as the user's choice in the dialog would.
            QTimer::singleShot(0, this, [this] { sendResponse(m_bus, response, uri); });
        }
        return QDBusObjectPath(handle);
    }

public:
    void sendResponse(QDBusConnection from, uint code, const QString& imageUri) const
    {
        QDBusMessage signal = QDBusMessage::createSignal(handle, RequestInterface, u"Response"_qs);
        signal.setArguments({ code, QVariant::fromValue(QVariantMap { { u"uri"_qs, imageUri } }) });
        from.send(signal);
    }

private:
    QDBusConnection m_bus;
};

Code thrownCode(QCoro::Task<QImage> task)
{
    try {
        test::await(std::move(task));
    } catch (const ScreenCaptureError& error) {
        return error.code();
    }
    throw std::runtime_error("the capture succeeded");
}

} // namespace

// Runs the portal backend against a fake portal on a bus of the test's own.
class TestPortalScreenCapture : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;
    QTemporaryDir m_files;
    std::unique_ptr<FakeScreenshotPortal> m_portal;
    QString m_portalBus;

private Q_SLOTS:
    void initTestCase()
    {
        if (const auto failure = m_daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
        // The backend the session kind chooses talks to the session bus: this one, not the machine's
        // (without one, libdbus would start a bus of its own from the X display, and leak doing it).
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.address().toUtf8());
        QDBusConnection peer = m_daemon.connect(u"portal"_qs);
        QVERIFY(peer.isConnected());
        m_portalBus = peer.name();
        QVERIFY(peer.registerService(PortalService));
        m_portal = std::make_unique<FakeScreenshotPortal>(peer);
        QVERIFY(peer.registerObject(
            PortalPath, m_portal.get(), QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    }

    void init()
    {
        m_portal->answer = FakeScreenshotPortal::Answer::respond;
        m_portal->response = 0;
        m_portal->uri.clear();
        m_portal->request.closed = false;
        forgetRequest();
    }

    void forgetRequest()
    {
        if (!m_portal->handle.isEmpty()) {
            QDBusConnection(m_portalBus).unregisterObject(m_portal->handle);
        }
        m_portal->handle.clear();
        m_portal->options.clear();
    }

    void theSharedScreenIsReadAndItsFileRemoved()
    {
        const QString file = m_files.filePath(u"Screenshot.png"_qs);
        QVERIFY(test::screenWithQRCodes({ SetupCode }).save(file));
        m_portal->uri = QUrl::fromLocalFile(file).toString();
        auto capture = std::make_shared<PortalScreenCapture>(m_daemon.connect(u"program"_qs));
        QRCodeScanner scanner(capture);

        QVERIFY(scanner.showsPicker());
        QVERIFY(test::await(scanner.checkPermission()));
        QCOMPARE(test::await(scanner.scan()), SetupCode);
        QCOMPARE(m_portal->options.value(u"interactive"_qs), QVariant(true));
        // The image may show the set-up secret: nothing of it stays on disk.
        QVERIFY(!QFile::exists(file));
    }

    void failedRequestsBecomeCaptureErrors_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<uint>("response");
        QTest::addColumn<QByteArray>("fileContent");
        QTest::addColumn<int>("expected");
        const int respond = int(FakeScreenshotPortal::Answer::respond);
        QTest::newRow("user cancelled") << respond << 1u << QByteArray() << int(Code::pickerCanceled);
        QTest::newRow("portal ended it") << respond << 2u << QByteArray() << int(Code::pickerError);
        QTest::newRow("call refused") << int(FakeScreenshotPortal::Answer::fail) << 0u << QByteArray()
                                      << int(Code::pickerError);
        QTest::newRow("no image file") << respond << 0u << QByteArray() << int(Code::failedToCapture);
        QTest::newRow("file is no image") << respond << 0u << QByteArray("not a picture") << int(Code::failedToCapture);
    }

    void failedRequestsBecomeCaptureErrors()
    {
        QFETCH(int, answer);
        QFETCH(uint, response);
        QFETCH(QByteArray, fileContent);
        QFETCH(int, expected);
        const QString file = m_files.filePath(u"Broken.png"_qs);
        if (!fileContent.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(fileContent);
        }
        m_portal->answer = FakeScreenshotPortal::Answer(answer);
        m_portal->response = response;
        m_portal->uri = QUrl::fromLocalFile(file).toString();
        PortalScreenCapture capture(m_daemon.connect(u"program"_qs));

        QCOMPARE(int(thrownCode(capture.capture())), expected);
        QVERIFY(!QFile::exists(file));
    }

    void onlyThePortalAnswersAndStopClosesTheDialog()
    {
        const QString file = m_files.filePath(u"Planted.png"_qs);
        QVERIFY(test::screenWithQRCodes({ u"planted"_qs }).save(file));
        m_portal->answer = FakeScreenshotPortal::Answer::hold;
        PortalScreenCapture capture(m_daemon.connect(u"program"_qs));
        QDBusConnection intruder = m_daemon.connect(u"intruder"_qs);

        auto answered = capture.capture();
        QTRY_VERIFY(!m_portal->handle.isEmpty());
        m_portal->sendResponse(intruder, 0, QUrl::fromLocalFile(file).toString());
        // A round trip puts the intruder's answer on the bus ahead of the portal's.
        intruder.call(QDBusMessage::createMethodCall(
            u"org.freedesktop.DBus"_qs, u"/org/freedesktop/DBus"_qs, u"org.freedesktop.DBus"_qs, u"GetId"_qs));
        m_portal->sendResponse(QDBusConnection(m_portalBus), 2, QString());
        QCOMPARE(thrownCode(std::move(answered)), Code::pickerError);
        QVERIFY(QFile::exists(file));

        forgetRequest();
        auto stopped = capture.capture();
        QTRY_VERIFY(!m_portal->handle.isEmpty());
        capture.stop();
        QCOMPARE(thrownCode(std::move(stopped)), Code::pickerCanceled);
        QTRY_VERIFY(m_portal->request.closed);
    }

    void withoutAPortalNothingIsPermitted()
    {
        QDBusConnection portal(m_portalBus);
        QVERIFY(portal.unregisterService(PortalService));
        PortalScreenCapture capture(m_daemon.connect(u"program"_qs));
        QVERIFY(!test::await(capture.checkPermission()));
        QCOMPARE(thrownCode(capture.capture()), Code::pickerError);
        QVERIFY(portal.registerService(PortalService));
    }

    void theSessionKindChoosesTheBackend_data()
    {
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wayland with an X server")
            << QByteArray("wayland-0") << QByteArray() << QByteArray(":1") << u"portal"_qs;
        QTest::newRow("session type wayland")
            << QByteArray() << QByteArray("wayland") << QByteArray(":1") << u"portal"_qs;
        QTest::newRow("x11") << QByteArray() << QByteArray("x11") << QByteArray(":1") << u"x11"_qs;
        QTest::newRow("neither") << QByteArray() << QByteArray("tty") << QByteArray() << u"none"_qs;
    }

    void theSessionKindChoosesTheBackend()
    {
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, display);
        QFETCH(QString, expected);
        const auto set = [](const char* name, const QByteArray& value) {
            value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
        };
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("XDG_SESSION_TYPE", sessionType);
        set("DISPLAY", display);
        const auto chosen = platform::makeScreenCapture();
        QString kind = u"none"_qs;
        if (dynamic_cast<PortalScreenCapture*>(chosen.get())) {
            kind = u"portal"_qs;
        } else if (dynamic_cast<platform::X11ScreenCapture*>(chosen.get())) {
            kind = u"x11"_qs;
        }
        QCOMPARE(kind, expected);
        if (kind == u"none") {
            QVERIFY(!test::await(chosen->checkPermission()));
        }
    }
};

QTEST_GUILESS_MAIN(TestPortalScreenCapture)
#include "TestPortalScreenCapture.moc"
