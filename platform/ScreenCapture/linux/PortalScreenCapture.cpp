#include "platform/ScreenCapture/linux/PortalScreenCapture.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <qcoro/qcorosignal.h>

namespace quillmar::platform {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString RequestPathPrefix = QStringLiteral("/org/freedesktop/portal/desktop/request/");

// The portal's answers in a request's Response signal.
constexpr uint ResponseSuccess = 0;
constexpr uint ResponseCancelled = 1;

QCoro::Task<QDBusMessage> callPortal(QDBusConnection bus, QDBusMessage call)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    co_return watcher.reply();
}

} // namespace

PortalScreenCapture::PortalScreenCapture(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

QCoro::Task<bool> PortalScreenCapture::checkPermission()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << ScreenshotInterface << QStringLiteral("version");
    auto asking = callPortal(m_bus, get);
    const QDBusMessage reply = co_await asking;
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<QImage> PortalScreenCapture::capture()
{
    if (m_running || !m_bus.isConnected()) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::pickerError);
    }
    m_running = true;
    m_stopped = false;
    m_response.reset();
    m_results.clear();

    // The portal names the request after our bus name and this token; listening there before the
    // call means an answer that comes at once is not missed.
    const QString token = QStringLiteral("quillmar%1").arg(QRandomGenerator::global()->generate());
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    listenAt(RequestPathPrefix + sender + u'/' + token);

    QDBusMessage call
        = QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenshotInterface, QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap { { QStringLiteral("handle_token"), token }, { QStringLiteral("interactive"), true },
                { QStringLiteral("modal"), true } };
    auto calling = callPortal(m_bus, call);
    const QDBusMessage reply = co_await calling;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        stopListening();
        m_running = false;
        throw ScreenCaptureError(ScreenCaptureErrorCode::pickerError);
    }
    // Older portals choose the request's path themselves.
    const QString handle = qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (!handle.isEmpty() && handle != m_handle) {
        stopListening();
        listenAt(handle);
    }
    if (m_stopped) {
        closeRequest();
    } else if (!m_response) {
        co_await qCoro(this, &PortalScreenCapture::requestEnded);
    }
    stopListening();
    m_running = false;

    if (m_stopped || m_response == ResponseCancelled) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::pickerCanceled);
    }
    if (m_response != ResponseSuccess) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::pickerError);
    }
    const QUrl uri(m_results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::failedToCapture);
    }
    const QString path = uri.toLocalFile();
    const QImage image(path);
    QFile::remove(path);
    if (image.isNull()) {
        throw ScreenCaptureError(ScreenCaptureErrorCode::failedToCapture);
    }
    co_return image;
}

void PortalScreenCapture::stop()
{
    if (!m_running || m_stopped) {
        return;
    }
    m_stopped = true;
    closeRequest();
    Q_EMIT requestEnded();
}

void PortalScreenCapture::handleResponse(uint response, const QVariantMap& results)
{
    if (!m_running || m_response || m_stopped) {
        return;
    }
    m_response = response;
    m_results = results;
    Q_EMIT requestEnded();
}

void PortalScreenCapture::listenAt(const QString& handle)
{
    m_handle = handle;
    // Only the portal's own name may answer the request.
    m_bus.connect(PortalService, m_handle, RequestInterface, QStringLiteral("Response"), this,
        SLOT(handleResponse(uint, QVariantMap)));
}

void PortalScreenCapture::stopListening()
{
    if (m_handle.isEmpty()) {
        return;
    }
    m_bus.disconnect(PortalService, m_handle, RequestInterface, QStringLiteral("Response"), this,
        SLOT(handleResponse(uint, QVariantMap)));
    m_handle.clear();
}

void PortalScreenCapture::closeRequest()
{
    if (!m_handle.isEmpty()) {
        m_bus.send(QDBusMessage::createMethodCall(PortalService, m_handle, RequestInterface, QStringLiteral("Close")));
    }
}

} // namespace quillmar::platform
