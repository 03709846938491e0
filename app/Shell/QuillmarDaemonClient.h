#pragma once

#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "app/Shell/QMKey.h"
#include "app/Shell/QMUserData.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "platform/Ipc/IpcTrust.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace quillmar {

namespace platform {
class IpcPeerIdentities;
}

// The application's only client of the keychain daemon quillmard on the session bus, used to read
// what the previous major version left there; it never stores, changes or deletes anything. The
// daemon's name must be owned by this user running a trusted quillmard program, checked once from
// the owner's connection credentials; calls then go to that very connection, each given 5 s. No or
// a foreign owner, an owner that leaves, a refusal or a time-out make the connection invalid for
// good (logged once): `checkDaemon()` answers false from then on and every read its failure result.
class QuillmarDaemonClient : public QObject {
    Q_OBJECT

public:
    static constexpr int CallTimeoutMs = 5000;

    // One item of a search: its account and its secret.
    struct RawData {
        QString account;
        QByteArray data;
    };

    // What the migration takes over.
    struct Result {
        LockId lockId;
        std::optional<QString> computerPassword;
        QList<QMKey> keyInfo;
        QList<QMUserData> userInfo;
    };

    // `account` is the login name the single-item requests ask for.
    QuillmarDaemonClient(QDBusConnection bus, std::shared_ptr<platform::IpcPeerIdentities> identities,
        platform::IpcTrust trust, QString account, int callTimeoutMs = CallTimeoutMs, QObject* parent = nullptr);
    ~QuillmarDaemonClient() override;

    // On the session bus, trusting the installed (and in developer builds the built) daemon; none
    // without a session bus.
    static std::unique_ptr<QuillmarDaemonClient> create();
    // The login name of the user running this process.
    static QString loginName();

    // True once the daemon answered one request, whatever it answered; false when the connection is
    // or becomes invalid.
    QCoro::Task<bool> checkDaemon();
    // Everything to take over; none when no lock id (or no UUID) is stored.
    QCoro::Task<std::optional<Result>> retrieveAllData();
    // The secret under `service` for the login name; none on any failure.
    QCoro::Task<std::optional<QString>> retrieveSecret(QString service);
    // Every item under `service` whose account is text and whose secret is bytes, in the daemon's
    // order; empty on any failure.
    QCoro::Task<QList<RawData>> searchData(QString service);

    bool invalidXPCConnection() const { return m_invalid; }

private:
    // The reply's arguments, or none once the connection is invalid.
    QCoro::Task<std::optional<QVariantList>> call(QString method, QVariantList arguments);
    QCoro::Task<bool> connectOwner();
    void invalidate();

    QDBusConnection m_bus;
    std::shared_ptr<platform::IpcPeerIdentities> m_identities;
    platform::IpcTrust m_trust;
    QString m_account;
    int m_timeoutMs;
    QString m_owner;
    QDBusServiceWatcher* m_watcher = nullptr;
    // The calls under way, ended at once when the connection becomes invalid.
    QList<QPointer<QDBusPendingCallWatcher>> m_pending;
    bool m_invalid = false;
};

} // namespace quillmar
