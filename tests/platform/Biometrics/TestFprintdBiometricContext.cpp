#include <QTest>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include "platform/Biometrics/linux/FprintdBiometricContext.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

const QString DevicePath = QStringLiteral("/net/reactivated/Fprint/Device/0");
const QString DeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
const QString NoEnrolledPrints = QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints");
const QString AlreadyInUse = QStringLiteral("net.reactivated.Fprint.Error.AlreadyInUse");

class FakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Manager")

public Q_SLOTS:
    QDBusObjectPath GetDefaultDevice() { return QDBusObjectPath(DevicePath); }
};

// A reader as fprintd presents it. It lives on a thread of its own, because the context asks some
// questions with blocking calls.
class FakeDevice : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Device")

public:
    explicit FakeDevice(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    void script(QStringList enrolled, QString claimError, QList<std::pair<QString, bool>> statuses)
    {
        QMutexLocker lock(&m_mutex);
        m_enrolled = std::move(enrolled);
        m_claimError = std::move(claimError);
        m_statuses = std::move(statuses);
        m_calls.clear();
    }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    QStringList ListEnrolledFingers(const QString& user)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << u"ListEnrolledFingers:"_qs + user;
        if (m_enrolled.isEmpty()) {
            sendErrorReply(NoEnrolledPrints, u"No prints"_qs);
        }
        return m_enrolled;
    }

    void Claim(const QString& user)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << u"Claim:"_qs + user;
        if (!m_claimError.isEmpty()) {
            sendErrorReply(m_claimError, u"Refused"_qs);
        }
    }

    void VerifyStart(const QString& finger)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << u"VerifyStart:"_qs + finger;
        if (m_enrolled.isEmpty()) {
            sendErrorReply(NoEnrolledPrints, u"No prints"_qs);
            return;
        }
        // The statuses follow the reply, as the reader reports scans.
        QTimer::singleShot(0, this, [this, statuses = m_statuses] {
            for (const auto& [result, done] : statuses) {
                QDBusMessage status = QDBusMessage::createSignal(DevicePath, DeviceInterface, u"VerifyStatus"_qs);
                status << result << done;
                m_bus.send(status);
            }
        });
    }

    void VerifyStop()
    {
        QMutexLocker lock(&m_mutex);
        m_calls << u"VerifyStop"_qs;
    }

    void Release()
    {
        QMutexLocker lock(&m_mutex);
        m_calls << u"Release"_qs;
    }

private:
    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    QStringList m_enrolled;
    QString m_claimError;
    QList<std::pair<QString, bool>> m_statuses;
    QStringList m_calls;
};

std::optional<BiometricErrorCode> failureOf(QCoro::Task<bool> task, bool* passed = nullptr)
{
    try {
        const bool result = test::await(std::move(task), 10000);
        if (passed) {
            *passed = result;
        }
    } catch (const BiometricError& error) {
        return error.code();
    }
    return std::nullopt;
}

} // namespace

using Statuses = QList<std::pair<QString, bool>>;

// Runs the context against a private bus on which the test plays fprintd.
class TestFprintdBiometricContext : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;
    QThread m_fakeThread;
    std::unique_ptr<FakeManager> m_manager;
    std::unique_ptr<FakeDevice> m_device;

    QDBusConnection backendBus() { return QDBusConnection::connectToBus(m_daemon.address(), u"backend"_qs); }

    void startFakeFprintd()
    {
        QDBusConnection peer = QDBusConnection::connectToBus(m_daemon.address(), u"fprintd"_qs);
        QVERIFY(peer.isConnected());
        m_manager = std::make_unique<FakeManager>();
        m_device = std::make_unique<FakeDevice>(peer);
        m_manager->moveToThread(&m_fakeThread);
        m_device->moveToThread(&m_fakeThread);
        QVERIFY(peer.registerObject(
            u"/net/reactivated/Fprint/Manager"_qs, m_manager.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(peer.registerObject(DevicePath, m_device.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(peer.registerService(u"net.reactivated.Fprint"_qs));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty()) {
            QSKIP("dbus-daemon is not installed");
        }
        const std::optional<QString> failure = m_daemon.start();
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
        m_fakeThread.start();
    }

    void cleanupTestCase()
    {
        m_fakeThread.quit();
        m_fakeThread.wait();
        m_daemon.stop();
    }

    void withoutFprintdNothingIsAvailable()
    {
        FprintdBiometricContext context(backendBus());
        QCOMPARE(context.canEvaluatePolicy()->code(), BiometricErrorCode::biometryNotAvailable);
        QCOMPARE(context.biometryType(), BiometryType::none);
        QCOMPARE(
            failureOf(context.evaluatePolicy(u"Unlock"_qs, std::nullopt)), BiometricErrorCode::biometryNotAvailable);

        FprintdBiometricContext disconnected(QDBusConnection::connectToBus(u"unix:path=/nonexistent"_qs, u"none"_qs));
        QCOMPARE(disconnected.canEvaluatePolicy()->code(), BiometricErrorCode::biometryNotAvailable);
    }

    // Every test but the first finds fprintd on the bus.
    void init()
    {
        if (qstrcmp(QTest::currentTestFunction(), "withoutFprintdNothingIsAvailable") != 0 && !m_device) {
            startFakeFprintd();
        }
    }

    void availabilityFollowsEnrolledPrints()
    {
        QVERIFY(m_device);
        FprintdBiometricContext context(backendBus());
        m_device->script({ u"right-index-finger"_qs }, {}, {});
        QCOMPARE(context.canEvaluatePolicy().has_value(), false);
        QCOMPARE(context.biometryType(), BiometryType::fingerprint);
        QCOMPARE(m_device->calls(), QStringList { u"ListEnrolledFingers:"_qs });

        m_device->script({}, {}, {});
        QCOMPARE(context.canEvaluatePolicy()->code(), BiometricErrorCode::biometryNotEnrolled);
    }

    void checkAlwaysReleasesTheReader_data()
    {
        QTest::addColumn<QStringList>("enrolled");
        QTest::addColumn<QString>("claimError");
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<std::optional<BiometricErrorCode>>("failure");
        QTest::addColumn<QStringList>("calls");
        const QStringList prints { u"left-thumb"_qs };
        const QStringList fullCycle { u"Claim:"_qs, u"VerifyStart:any"_qs, u"VerifyStop"_qs, u"Release"_qs };
        QTest::newRow("match") << prints << QString() << Statuses { { u"verify-match"_qs, true } }
                               << std::optional<BiometricErrorCode>() << fullCycle;
        QTest::newRow("retry, then match")
            << prints << QString() << Statuses { { u"verify-retry-scan"_qs, false }, { u"verify-match"_qs, true } }
            << std::optional<BiometricErrorCode>() << fullCycle;
        QTest::newRow("no match") << prints << QString() << Statuses { { u"verify-no-match"_qs, true } }
                                  << std::optional(BiometricErrorCode::authenticationFailed) << fullCycle;
        QTest::newRow("reader unplugged") << prints << QString() << Statuses { { u"verify-disconnected"_qs, true } }
                                          << std::optional(BiometricErrorCode::systemCancel) << fullCycle;
        QTest::newRow("reader in use elsewhere")
            << prints << AlreadyInUse << Statuses {} << std::optional(BiometricErrorCode::systemCancel)
            << QStringList { u"Claim:"_qs };
        QTest::newRow("nothing enrolled")
            << QStringList() << QString() << Statuses {} << std::optional(BiometricErrorCode::biometryNotEnrolled)
            << QStringList { u"Claim:"_qs, u"VerifyStart:any"_qs, u"Release"_qs };
    }

    void checkAlwaysReleasesTheReader()
    {
        QFETCH(QStringList, enrolled);
        QFETCH(QString, claimError);
        QFETCH(Statuses, statuses);
        QFETCH(std::optional<BiometricErrorCode>, failure);
        QFETCH(QStringList, calls);
        QVERIFY(m_device);
        m_device->script(enrolled, claimError, statuses);
        FprintdBiometricContext context(backendBus());
        bool passed = false;
        QCOMPARE(failureOf(context.evaluatePolicy(u"Unlock"_qs, u"Cancel"_qs), &passed), failure);
        QCOMPARE(passed, !failure.has_value());
        QCOMPARE(m_device->calls(), calls);
    }

    void invalidateEndsTheCheckAndReleasesTheReader()
    {
        QVERIFY(m_device);
        m_device->script({ u"left-thumb"_qs }, {}, {});
        FprintdBiometricContext context(backendBus());
        auto pending = context.evaluatePolicy(u"Unlock"_qs, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(m_device->calls().contains(u"VerifyStart:any"_qs), 5000);
        context.invalidate();
        QCOMPARE(failureOf(std::move(pending)), BiometricErrorCode::appCancel);
        QCOMPARE(
            m_device->calls(), (QStringList { u"Claim:"_qs, u"VerifyStart:any"_qs, u"VerifyStop"_qs, u"Release"_qs }));
        QCOMPARE(failureOf(context.evaluatePolicy(u"Unlock"_qs, std::nullopt)), BiometricErrorCode::invalidContext);
    }
};

QTEST_GUILESS_MAIN(TestFprintdBiometricContext)
#include "TestFprintdBiometricContext.moc"
