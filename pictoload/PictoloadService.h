#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "platform/Ipc/IpcTrust.h"

namespace quillmar::platform {
class IpcPeerIdentities;
}

namespace quillmar::pictoload {

// The service's bus object. Every call is checked first: only the same user running one of the
// trusted program files (by the credentials of the calling connection itself) is served; anyone else
// gets an access error and the log says why. Each accepted call runs on its own and is answered
// exactly once, with the PNG or with the error's name and description. After `IdleExitMs` without a
// call under way it asks to stop (`idle`); the bus starts it again on the next call.
class PictoloadService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillmar.Pictoload")

public:
    static constexpr int IdleExitMs = 5 * 60 * 1000;

    using Loader = std::function<QCoro::Task<QByteArray>(QString host)>;

    PictoloadService(QDBusConnection bus, std::shared_ptr<platform::IpcPeerIdentities> identities,
        platform::IpcTrust trust, Loader loader, int idleExitMs = IdleExitMs);

public Q_SLOTS:
    QByteArray LoadImageFrom(const QString& host);

Q_SIGNALS:
    void idle();

private:
    QCoro::Task<> serve(QDBusMessage call, QString host);

    QDBusConnection m_bus;
    std::shared_ptr<platform::IpcPeerIdentities> m_identities;
    platform::IpcTrust m_trust;
    Loader m_loader;
    QTimer m_idle;
    int m_running = 0;
};

} // namespace quillmar::pictoload
