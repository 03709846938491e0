#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QSet>

#include "platform/Bluetooth/BluetoothError.h"

class QDBusMessage;

namespace quillmar::platform {

// This program's pairing agent (org.bluez.Agent1, capability "NoInputNoOutput"): BlueZ bonds a device
// only while an agent of the program that asked is registered. It is registered with AgentManager1
// while a Device1.Pair() of ours runs and unregistered after the last one; it agrees only to what
// concerns a device being paired, so another device cannot bond in that window.
class BluezPairingAgent : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Agent1")

public:
    static constexpr QStringView ObjectPath = u"/com/quillmar/bluez/agent";
    // BlueZ waits for the person at the phone; longer than D-Bus's default.
    static constexpr int PairTimeoutMs = 60000;

    explicit BluezPairingAgent(QDBusConnection bus, QObject* parent = nullptr);
    ~BluezPairingAgent() override;

    // Registers the agent, calls Device1.Pair() on `devicePath` and unregisters when no other pairing
    // runs; `done` hears the outcome from the event loop while `context` lives.
    void pair(const QString& devicePath, QObject* context, std::function<void(std::optional<BluetoothError>)> done);

    bool isPairing(const QString& devicePath) const { return m_pairing.contains(devicePath); }

public Q_SLOTS:
    void Release();
    void RequestAuthorization(const QDBusObjectPath& device, const QDBusMessage& message);
    void RequestConfirmation(const QDBusObjectPath& device, uint passkey, const QDBusMessage& message);
    void AuthorizeService(const QDBusObjectPath& device, const QString& uuid, const QDBusMessage& message);
    void Cancel();

private:
    // Answers a request of BlueZ: agreed for a device being paired, rejected otherwise.
    void agree(const QDBusObjectPath& device, const QDBusMessage& message);
    void callAgentManager(const QString& method, const QVariantList& arguments);

    QDBusConnection m_bus;
    bool m_exported = false;
    QSet<QString> m_pairing;
};

} // namespace quillmar::platform
