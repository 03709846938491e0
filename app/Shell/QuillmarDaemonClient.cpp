#include "app/Shell/QuillmarDaemonClient.h"

#include <pwd.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "base/QMLogger.h"
#include "platform/Ipc/IpcPeerIdentity.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/QuillmardPrograms.h"

namespace quillmar {

using namespace platform::QMKeychainServiceWire;

QuillmarDaemonClient::QuillmarDaemonClient(QDBusConnection bus, std::shared_ptr<platform::IpcPeerIdentities> identities,
    platform::IpcTrust trust, QString account, int callTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_identities(std::move(identities))
    , m_trust(std::move(trust))
    , m_account(std::move(account))
    , m_timeoutMs(callTimeoutMs)
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

QuillmarDaemonClient::~QuillmarDaemonClient() = default;

std::unique_ptr<QuillmarDaemonClient> QuillmarDaemonClient::create()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return nullptr;
    }
    return std::make_unique<QuillmarDaemonClient>(bus, std::make_shared<platform::DBusPeerIdentities>(bus),
        platform::IpcTrust(::getuid(), platform::trustedQuillmardPrograms()), loginName());
}

QString QuillmarDaemonClient::loginName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

void QuillmarDaemonClient::invalidate()
{
    if (m_invalid) {
        return;
    }
    m_invalid = true;
    m_owner.clear();
    QMLogger::migration().error(u"Invalid XPC Connection (com.quillmar.quillmard)");
    // Calls still waiting end now, with their failure, after this turn of the event loop.
    QTimer::singleShot(0, this, [pending = m_pending] {
        for (const QPointer<QDBusPendingCallWatcher>& watcher : pending) {
            if (watcher) {
                Q_EMIT watcher->finished(watcher);
            }
        }
    });
}

QCoro::Task<bool> QuillmarDaemonClient::connectOwner()
{
    if (!m_owner.isEmpty()) {
        co_return true;
    }
    QPointer<QuillmarDaemonClient> self(this);
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetNameOwner"));
    ask << ServiceName.toString();
    QDBusPendingCallWatcher asking(m_bus.asyncCall(ask, m_timeoutMs));
    co_await qCoro(&asking, &QDBusPendingCallWatcher::finished);
    if (!self || m_invalid) {
        co_return false;
    }
    const QDBusMessage reply = asking.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        invalidate();
        co_return false;
    }
    const QString owner = reply.arguments().constFirst().toString();
    // Only our own user's daemon program may answer for the previous version's secrets.
    if (const std::optional<QString> refused = m_trust.rejection(m_identities->identityOf(owner))) {
        QMLogger::migration().error(u"Keychain daemon refused: %{public}@", { *refused });
        invalidate();
        co_return false;
    }
    m_owner = owner;
    // An owner that leaves ends the connection; calls still waiting on it fail with the bus's error.
    m_watcher = new QDBusServiceWatcher(ServiceName.toString(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString& oldOwner, const QString&) {
            if (oldOwner == m_owner) {
                invalidate();
            }
        });
    co_return true;
}

QCoro::Task<std::optional<QVariantList>> QuillmarDaemonClient::call(QString method, QVariantList arguments)
{
    QPointer<QuillmarDaemonClient> self(this);
    if (m_invalid) {
        co_return std::nullopt;
    }
    auto connecting = connectOwner();
    if (!co_await connecting || !self) {
        co_return std::nullopt;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(m_owner, ObjectPath.toString(), Interface.toString(), method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(message, m_timeoutMs));
    m_pending.append(&watcher);
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (!self) {
        co_return std::nullopt;
    }
    m_pending.removeAll(&watcher);
    if (m_invalid) {
        co_return std::nullopt;
    }
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Refused, gone or silent for too long: nothing more is asked of it.
        QMLogger::migration().error(
            u"Keychain daemon call %{public}@ failed: %{public}@", { method, reply.errorName() });
        invalidate();
        co_return std::nullopt;
    }
    co_return reply.arguments();
}

QCoro::Task<bool> QuillmarDaemonClient::checkDaemon()
{
    if (m_invalid) {
        co_return false;
    }
    auto asking = call(platform::QMKeychainServiceWire::retrieveSecret.toString(), { QString(), m_account });
    const std::optional<QVariantList> reply = co_await asking;
    co_return reply.has_value();
}

QCoro::Task<std::optional<QString>> QuillmarDaemonClient::retrieveSecret(QString service)
{
    auto asking = call(platform::QMKeychainServiceWire::retrieveSecret.toString(), { service, m_account });
    const std::optional<QVariantList> reply = co_await asking;
    if (!reply || reply->size() != 2 || reply->at(0).metaType().id() != QMetaType::Int
        || reply->at(1).metaType().id() != QMetaType::QString || reply->at(0).toInt() != Success) {
        co_return std::nullopt;
    }
    co_return reply->at(1).toString();
}

QCoro::Task<QList<QuillmarDaemonClient::RawData>> QuillmarDaemonClient::searchData(QString service)
{
    auto asking = call(searchAllSecretData.toString(), { service });
    const std::optional<QVariantList> reply = co_await asking;
    QList<RawData> found;
    if (!reply || reply->size() != 2 || reply->at(0).metaType().id() != QMetaType::Int
        || reply->at(1).metaType().id() != qMetaTypeId<QDBusArgument>()) {
        co_return found;
    }
    // Items that could not be read are left out; the status of a search says only whether its last
    // item was read, so the items that were read are taken either way.
    const int status = reply->at(0).toInt();
    const auto items = reply->at(1).value<QDBusArgument>();
    if ((status != Success && status != LookupFailed) || items.currentSignature() != u"aa{sv}") {
        co_return found;
    }
    for (const QVariantMap& item : qdbus_cast<QList<QVariantMap>>(items)) {
        const QVariant account = item.value(Account.toString());
        const QVariant password = item.value(Password.toString());
        if (account.metaType().id() == QMetaType::QString && password.metaType().id() == QMetaType::QByteArray) {
            found.append({ account.toString(), password.toByteArray() });
        }
    }
    co_return found;
}

QCoro::Task<std::optional<QuillmarDaemonClient::Result>> QuillmarDaemonClient::retrieveAllData()
{
    QPointer<QuillmarDaemonClient> self(this);
    auto readingLockId = retrieveSecret(LockIdService.toString());
    const std::optional<QString> lockText = co_await readingLockId;
    const std::optional<LockId> lockId = lockText ? LockId::fromString(*lockText) : std::nullopt;
    if (!self || !lockId) {
        QMLogger::migration().error(u"No Lock ID found");
        co_return std::nullopt;
    }
    Result result { *lockId, std::nullopt, {}, {} };
    auto readingPassword = retrieveSecret(DevicePasswordService.toString());
    result.computerPassword = co_await readingPassword;
    if (!self) {
        co_return std::nullopt;
    }
    auto searchingKeys = searchData(KeyRecordsService.toString());
    const QList<RawData> keyItems = co_await searchingKeys;
    if (!self) {
        co_return std::nullopt;
    }
    auto searchingUsers = searchData(UserDataService.toString());
    const QList<RawData> userItems = co_await searchingUsers;
    for (const RawData& item : keyItems) {
        if (std::optional<QMKey> key = QMKey::decodeFromData(item.data)) {
            result.keyInfo.append(std::move(*key));
        }
    }
    for (const RawData& item : userItems) {
        std::optional<QMUserData> record = QMUserData::decode(item.data);
        // Each user's records are stored under that user's id: a record under another account is
        // not taken.
        if (record && record->userId.toLower() == item.account.toLower()) {
            result.userInfo.append(std::move(*record));
        }
    }
    co_return result;
}

} // namespace quillmar
