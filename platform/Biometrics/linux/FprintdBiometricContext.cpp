#include "platform/Biometrics/linux/FprintdBiometricContext.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include <qcoro/qcorosignal.h>

namespace quillmar::platform {

namespace {

const QString Service = QStringLiteral("net.reactivated.Fprint");
const QString ManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString ManagerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
const QString DeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
const QString NoEnrolledPrints = QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints");
const QString AlreadyInUse = QStringLiteral("net.reactivated.Fprint.Error.AlreadyInUse");
const QString VerifyStatus = QStringLiteral("VerifyStatus");
const QString Claim = QStringLiteral("Claim");
const QString VerifyStart = QStringLiteral("VerifyStart");
const QString VerifyStop = QStringLiteral("VerifyStop");
const QString Release = QStringLiteral("Release");
// Any finger the owner enrolled.
const QString AnyFinger = QStringLiteral("any");

// Questions that answer at once when fprintd is well; its first start by the bus takes a moment.
constexpr int QueryTimeoutMs = 3000;
// Claiming may wait for the system's permission check.
constexpr int ClaimTimeoutMs = 25000;

constexpr int Matched = 1;

BiometricErrorCode claimFailure(const QDBusMessage& reply)
{
    // Another program (a lock screen, a login) is using the reader.
    return reply.errorName() == AlreadyInUse ? BiometricErrorCode::systemCancel
                                             : BiometricErrorCode::biometryNotAvailable;
}

} // namespace

FprintdBiometricContext::FprintdBiometricContext(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

FprintdBiometricContext::~FprintdBiometricContext()
{
    // A context dropped in the middle of a check must not keep the reader from everyone else.
    if (m_verifying) {
        m_bus.asyncCall(deviceCall(VerifyStop));
    }
    if (m_claimed) {
        m_bus.asyncCall(deviceCall(Release));
    }
}

QString FprintdBiometricContext::devicePath() const
{
    if (!m_devicePath) {
        m_devicePath = QString();
        if (m_bus.isConnected()) {
            const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface,
                                                      QStringLiteral("GetDefaultDevice")),
                QDBus::Block, QueryTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                m_devicePath = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
            }
        }
    }
    return *m_devicePath;
}

QDBusMessage FprintdBiometricContext::deviceCall(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, devicePath(), DeviceInterface, method);
    message.setArguments(arguments);
    return message;
}

std::optional<BiometricError> FprintdBiometricContext::canEvaluatePolicy()
{
    if (devicePath().isEmpty()) {
        return BiometricError(BiometricErrorCode::biometryNotAvailable);
    }
    // The empty user name stands for the user this process runs as.
    const QDBusMessage reply
        = m_bus.call(deviceCall(QStringLiteral("ListEnrolledFingers"), { QString() }), QDBus::Block, QueryTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return BiometricError(reply.errorName() == NoEnrolledPrints ? BiometricErrorCode::biometryNotEnrolled
                                                                    : BiometricErrorCode::biometryNotAvailable);
    }
    if (reply.arguments().isEmpty() || reply.arguments().constFirst().toStringList().isEmpty()) {
        return BiometricError(BiometricErrorCode::biometryNotEnrolled);
    }
    return std::nullopt;
}

int FprintdBiometricContext::biometryType() const
{
    return devicePath().isEmpty() ? BiometryType::none : BiometryType::fingerprint;
}

QCoro::Task<QDBusMessage> FprintdBiometricContext::callDevice(QString method, QVariantList arguments)
{
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(deviceCall(method, arguments), ClaimTimeoutMs));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    co_return watcher.reply();
}

QCoro::Task<bool> FprintdBiometricContext::evaluatePolicy(QString reason, std::optional<QString> cancelTitle)
{
    Q_UNUSED(reason);
    Q_UNUSED(cancelTitle);
    if (m_invalidated) {
        throw BiometricError(BiometricErrorCode::invalidContext);
    }
    if (devicePath().isEmpty()) {
        throw BiometricError(BiometricErrorCode::biometryNotAvailable);
    }
    m_pending = true;
    int result = 0;
    // Calls are built as named values: g++ 12 destroys temporaries made inside a co_await twice.
    auto claiming = callDevice(Claim, QVariantList { QString() });
    const QDBusMessage claim = co_await std::move(claiming);
    if (claim.type() != QDBusMessage::ReplyMessage) {
        result = static_cast<int>(claimFailure(claim));
    } else {
        m_claimed = true;
        listenForStatus(true);
        if (!m_invalidated) {
            auto starting = callDevice(VerifyStart, QVariantList { AnyFinger });
            const QDBusMessage start = co_await std::move(starting);
            if (start.type() != QDBusMessage::ReplyMessage) {
                result = static_cast<int>(start.errorName() == NoEnrolledPrints
                        ? BiometricErrorCode::biometryNotEnrolled
                        : BiometricErrorCode::biometryNotAvailable);
            } else {
                m_verifying = true;
            }
        }
        // The check may have been invalidated while fprintd answered.
        if (m_invalidated) {
            result = static_cast<int>(BiometricErrorCode::appCancel);
        } else if (m_verifying) {
            result = co_await qCoro(this, &FprintdBiometricContext::checkEnded);
        }
    }
    m_pending = false;
    auto releasing = stopAndRelease();
    co_await std::move(releasing);
    if (result == Matched) {
        co_return true;
    }
    throw BiometricError(static_cast<BiometricErrorCode>(result));
}

QCoro::Task<> FprintdBiometricContext::stopAndRelease()
{
    listenForStatus(false);
    // Failures here are of no use to the caller: the check is decided, and fprintd also frees the
    // reader when this process leaves the bus.
    if (m_verifying) {
        m_verifying = false;
        auto stopping = callDevice(VerifyStop, QVariantList());
        co_await std::move(stopping);
    }
    if (m_claimed) {
        m_claimed = false;
        auto releasing = callDevice(Release, QVariantList());
        co_await std::move(releasing);
    }
}

void FprintdBiometricContext::listenForStatus(bool listen)
{
    if (listen && !m_listening) {
        m_listening = m_bus.connect(
            Service, devicePath(), DeviceInterface, VerifyStatus, this, SLOT(onVerifyStatus(QString, bool)));
    } else if (!listen && m_listening) {
        m_bus.disconnect(
            Service, devicePath(), DeviceInterface, VerifyStatus, this, SLOT(onVerifyStatus(QString, bool)));
        m_listening = false;
    }
}

void FprintdBiometricContext::onVerifyStatus(const QString& result, bool done)
{
    // The check ends from the event loop, not from inside the bus's delivery of this signal: ending
    // it stops listening and calls fprintd again.
    QMetaObject::invokeMethod(
        this, [this, result, done] { takeVerifyStatus(result, done); }, Qt::QueuedConnection);
}

void FprintdBiometricContext::takeVerifyStatus(const QString& result, bool done)
{
    if (result == u"verify-match") {
        endCheck(Matched);
    } else if (result == u"verify-no-match") {
        endCheck(static_cast<int>(BiometricErrorCode::authenticationFailed));
    } else if (result == u"verify-disconnected") {
        endCheck(static_cast<int>(BiometricErrorCode::systemCancel));
    } else if (done) {
        // A scan to retry that fprintd nevertheless ended, or an error of the reader.
        endCheck(static_cast<int>(BiometricErrorCode::authenticationFailed));
    }
    // Otherwise fprintd asks the owner to scan again and goes on verifying.
}

void FprintdBiometricContext::invalidate()
{
    m_invalidated = true;
    endCheck(static_cast<int>(BiometricErrorCode::appCancel));
}

void FprintdBiometricContext::endCheck(int result)
{
    if (!m_pending || !m_verifying) {
        return;
    }
    m_pending = false;
    Q_EMIT checkEnded(result);
}

} // namespace quillmar::platform
