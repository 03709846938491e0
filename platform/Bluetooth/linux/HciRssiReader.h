#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quillmar::platform {

// Reads the signal strength of a connected LE link, in dBm, or throws `BluetoothError`. BlueZ's D-Bus
// API has no such call, so the backend takes one: the kernel's HCI socket on a real adapter, the
// fake BlueZ's answer under tests. Called off the GUI thread; it may block briefly.
using RssiReader = std::function<int(const QString& adapterPath, const QString& address)>;

// The HCI way: finds the LE connection's handle with HCIGETCONNLIST, sends HCI Read RSSI and waits
// (at most a second) for its Command Complete. Both are open to any user.
int readRssiOverHci(const QString& adapterPath, const QString& address);

namespace hci {

inline constexpr quint16 ReadRssiOpcode = 0x1405;

// The Read RSSI command packet for a connection handle, led by its packet type.
QByteArray readRssiCommand(quint16 handle);
// The handle of the LE connection to `address` ("AA:BB:CC:DD:EE:FF") in an HCIGETCONNLIST answer
// (its 4-byte header, then 16-byte entries); nothing when there is none.
std::optional<quint16> leConnectionHandle(QByteArrayView connectionList, const QString& address);
// What one event packet (led by its packet type) says of our Read RSSI for `handle`: the RSSI, or
// nothing when the packet is about something else. Throws `BluetoothError` when the controller
// refused the command.
std::optional<int> rssiFromEvent(QByteArrayView packet, quint16 handle);

} // namespace hci

} // namespace quillmar::platform
