#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

namespace quillmar::platform {

// One advertisement report as a central manager hands it on. The manufacturer data starts with its
// two-byte company id in the order it had on air (little-endian), as every parser of ours expects.
struct BluetoothAdvertisement {
    std::optional<QString> localName;
    std::optional<QByteArray> manufacturerData;
    QMap<QUuid, QByteArray> serviceData;
    QList<QUuid> serviceUuids;
    // Services a backgrounded phone moves out of its advertisement; only the simulated radio has them.
    QList<QUuid> overflowServiceUuids;

    // True when one of `services` is advertised (also as overflow) or `services` is empty.
    bool advertisesAny(const QList<QUuid>& services) const
    {
        if (services.isEmpty()) {
            return true;
        }
        for (const QUuid& service : services) {
            if (serviceUuids.contains(service) || overflowServiceUuids.contains(service)
                || serviceData.contains(service)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace quillmar::platform
