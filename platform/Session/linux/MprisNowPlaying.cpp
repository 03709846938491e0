#include "platform/Session/linux/MprisNowPlaying.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QList>

#include <qcoro/qcorodbuspendingcall.h>

namespace quillmar::platform {

namespace {

const QString PlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
constexpr int PlayerTimeoutMs = 1000;

} // namespace

MprisNowPlaying::MprisNowPlaying(QDBusConnection sessionBus)
    : m_bus(std::move(sessionBus))
{
}

QCoro::Task<bool> MprisNowPlaying::isPlaying()
{
    if (!m_bus.isConnected()) {
        co_return false;
    }
    const QDBusPendingCall namesCall = m_bus.asyncCall(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")),
        PlayerTimeoutMs);
    const QDBusMessage names = co_await namesCall;
    if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty()) {
        co_return false;
    }
    // Every player is asked at once, so that the answer takes a second at most however many there are.
    QList<QDBusPendingCall> calls;
    for (const QString& name : names.arguments().constFirst().toStringList()) {
        if (!name.startsWith(PlayerPrefix)) {
            continue;
        }
        QDBusMessage message = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({ QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlaybackStatus") });
        calls.append(m_bus.asyncCall(message, PlayerTimeoutMs));
    }
    bool playing = false;
    for (const QDBusPendingCall& call : std::as_const(calls)) {
        const QDBusMessage reply = co_await call;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariant status = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
            playing = playing || status.toString() == u"Playing";
        } else if (reply.errorName() == u"org.freedesktop.DBus.Error.NoReply"
            || reply.errorName() == u"org.freedesktop.DBus.Error.Timeout") {
            playing = true;
        }
    }
    co_return playing;
}

} // namespace quillmar::platform
