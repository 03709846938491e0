#include "platform/Bluetooth/BluetoothRadioFactory.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>

#include "platform/Bluetooth/BluetoothError.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"

// Debug lines (one per advertisement heard) only when asked for: each near key is heard every second.
Q_LOGGING_CATEGORY(lcBluetoothRadio, "com.quillmar.quillmarGo.Bluetooth", QtInfoMsg)

namespace quillmar::platform {

std::shared_ptr<BluetoothRadio> makeBluetoothRadio(const QDBusConnection& bus)
{
    qCInfo(lcBluetoothRadio, "Bluetooth: BlueZ on the bus %s", qUtf8Printable(bus.name()));
    return std::make_shared<BluezBluetoothRadio>(bus);
}

std::shared_ptr<BluetoothRadio> makeDemoBluetoothRadio(const QDBusConnection& bus)
{
    qCInfo(lcBluetoothRadio, "Bluetooth: the demo radio on the bus %s", qUtf8Printable(bus.name()));
    return std::make_shared<BluezBluetoothRadio>(bus, nullptr, [bus](const QString& adapter, const QString& address) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
            QStringLiteral("com.quillmar.DemoRadio"), QStringLiteral("LinkRssi"));
        call.setArguments({ adapter, address });
        const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, 1000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            throw BluetoothError(BluetoothError::Kind::notConnected, reply.errorMessage());
        }
        return reply.arguments().constFirst().toInt();
    });
}

} // namespace quillmar::platform
