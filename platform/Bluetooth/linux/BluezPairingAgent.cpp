#include "platform/Bluetooth/linux/BluezPairingAgent.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <QPointer>

#include "platform/Bluetooth/linux/BluezPeripheral.h"

Q_DECLARE_LOGGING_CATEGORY(lcBluetoothRadio)

namespace quillmar::platform {

namespace {

const QString kAgentBluezService = QStringLiteral("org.bluez");
const QString kAgentManagerPath = QStringLiteral("/org/bluez");
const QString kAgentManagerInterface = QStringLiteral("org.bluez.AgentManager1");

} // namespace

BluezPairingAgent::BluezPairingAgent(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_exported = m_bus.registerObject(ObjectPath.toString(), this, QDBusConnection::ExportAllSlots);
    if (!m_exported) {
        qCWarning(lcBluetoothRadio) << "Bluetooth: the pairing agent could not be exported";
    }
}

BluezPairingAgent::~BluezPairingAgent()
{
    if (!m_pairing.isEmpty()) {
        callAgentManager(
            QStringLiteral("UnregisterAgent"), { QVariant::fromValue(QDBusObjectPath(ObjectPath.toString())) });
    }
    if (m_exported) {
        m_bus.unregisterObject(ObjectPath.toString());
    }
}

void BluezPairingAgent::callAgentManager(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kAgentBluezService, kAgentManagerPath, kAgentManagerInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [method](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError()) {
            qCWarning(lcBluetoothRadio) << "Bluetooth:" << method << "failed:" << finished->error().message();
        }
    });
}

void BluezPairingAgent::pair(
    const QString& devicePath, QObject* context, std::function<void(std::optional<BluetoothError>)> done)
{
    const QDBusObjectPath agent(ObjectPath.toString());
    if (m_pairing.isEmpty()) {
        // Calls on one connection arrive in order: BlueZ has the agent before it reads Pair.
        callAgentManager(
            QStringLiteral("RegisterAgent"), { QVariant::fromValue(agent), QStringLiteral("NoInputNoOutput") });
    }
    m_pairing.insert(devicePath);
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kAgentBluezService, devicePath, QStringLiteral("org.bluez.Device1"), QStringLiteral("Pair"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, PairTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, devicePath, agent, context = QPointer<QObject>(context), done = std::move(done)](
            QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            m_pairing.remove(devicePath);
            if (m_pairing.isEmpty()) {
                callAgentManager(QStringLiteral("UnregisterAgent"), { QVariant::fromValue(agent) });
            }
            std::optional<BluetoothError> error;
            if (finished->isError()) {
                error = BluezPeripheral::errorFrom(finished->error());
            }
            if (context) {
                done(error);
            }
        });
}

void BluezPairingAgent::agree(const QDBusObjectPath& device, const QDBusMessage& message)
{
    if (m_pairing.contains(device.path())) {
        return;
    }
    m_bus.send(
        message.createErrorReply(QStringLiteral("org.bluez.Error.Rejected"), QStringLiteral("Not paired by us")));
    message.setDelayedReply(true);
}

void BluezPairingAgent::Release() { }

void BluezPairingAgent::RequestAuthorization(const QDBusObjectPath& device, const QDBusMessage& message)
{
    agree(device, message);
}

void BluezPairingAgent::RequestConfirmation(const QDBusObjectPath& device, uint, const QDBusMessage& message)
{
    agree(device, message);
}

void BluezPairingAgent::AuthorizeService(const QDBusObjectPath& device, const QString&, const QDBusMessage& message)
{
    agree(device, message);
}

void BluezPairingAgent::Cancel() { }

} // namespace quillmar::platform
