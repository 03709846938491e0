#include "platform/LegacyCleanup/linux/DaemonLegacyCleanup.h"

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDBusMessage>

#include "base/QMLogger.h"
#include "platform/Ipc/IpcPeerIdentity.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/QuillmardPrograms.h"
#include "platform/SystemKeychain/linux/SecretServiceSystemKeychain.h"

namespace quillmar::platform {

namespace legacycleanup {

// A process handle that stays this process's even if its id is reused.
class ProcessHandle {
public:
    explicit ProcessHandle(qint64 pid)
        : m_fd(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)))
    {
    }
    ~ProcessHandle()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool valid() const { return m_fd >= 0; }
    bool terminate() const { return ::syscall(SYS_pidfd_send_signal, m_fd, SIGTERM, nullptr, 0) == 0; }

private:
    int m_fd;
};

constexpr int BusTimeoutMs = 5000;

} // namespace legacycleanup

using namespace legacycleanup;

DaemonLegacyCleanup::DaemonLegacyCleanup(std::shared_ptr<SystemKeychain> keychain, QDBusConnection bus,
    std::shared_ptr<IpcPeerIdentities> identities, IpcTrust trust)
    : m_keychain(std::move(keychain))
    , m_bus(std::move(bus))
    , m_identities(std::move(identities))
    , m_trust(std::move(trust))
{
}

std::unique_ptr<LegacyCleanup> DaemonLegacyCleanup::make()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return std::make_unique<DaemonLegacyCleanup>(std::make_shared<SecretServiceSystemKeychain>(), bus,
        std::make_shared<DBusPeerIdentities>(bus), IpcTrust(::getuid(), trustedQuillmardPrograms()));
}

QString DaemonLegacyCleanup::stopDaemon()
{
    if (!m_bus.isConnected()) {
        return QStringLiteral("No session bus");
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetNameOwner"));
    ask << QMKeychainServiceWire::ServiceName.toString();
    const QDBusMessage owner = m_bus.call(ask, QDBus::Block, BusTimeoutMs);
    if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) {
        return {};
    }
    const QString uniqueName = owner.arguments().constFirst().toString();
    const std::optional<IpcPeerIdentity> before = m_identities->identityOf(uniqueName);
    if (!before || !before->pid) {
        return QStringLiteral("The previous version's daemon cannot be identified");
    }
    // The handle is taken first and the identity checked after: a process that ended meanwhile, and
    // another that took its id, are never signalled.
    const ProcessHandle process(*before->pid);
    const std::optional<IpcPeerIdentity> identity = m_identities->identityOf(uniqueName);
    if (!process.valid() || !identity || identity->pid != before->pid) {
        return QStringLiteral("The previous version's daemon cannot be identified");
    }
    if (const std::optional<QString> refused = m_trust.rejection(identity)) {
        QMLogger::generic().error(u"Not stopping the daemon: %{public}@", { *refused });
        return QStringLiteral("The owner of the previous version's daemon name is not its program");
    }
    if (!process.terminate()) {
        return QStringLiteral("The previous version's daemon could not be stopped");
    }
    return {};
}

LegacyCleanup::Result DaemonLegacyCleanup::run()
{
    if (!m_keychain->open()) {
        return { Outcome::error, QStringLiteral("No keychain is available") };
    }
    // Unlocking would ask for the keyring's password: a locked store is left alone.
    if (!m_keychain->unlock()) {
        return { Outcome::error, QStringLiteral("The keychain is locked") };
    }
    if (!m_keychain->removeAll()) {
        return { Outcome::error, QStringLiteral("The previous version's keychain items could not be deleted") };
    }
    if (const QString failed = stopDaemon(); !failed.isEmpty()) {
        return { Outcome::error, failed };
    }
    return { Outcome::done, {} };
}

} // namespace quillmar::platform
