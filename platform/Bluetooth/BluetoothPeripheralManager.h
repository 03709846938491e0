#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "platform/Bluetooth/BluetoothError.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar::platform {

class BluetoothCentral;

// One characteristic this computer serves. The bits are the ones Bluetooth itself uses on air
// (properties) and of the platform's permissions, so logs and tests can print them as numbers.
struct BluetoothGattCharacteristic {
    enum Property : int { read = 0x02, writeWithoutResponse = 0x04, write = 0x08, notify = 0x10, indicate = 0x20 };
    enum Permission : int {
        readable = 0x01,
        writeable = 0x02,
        readEncryptionRequired = 0x04,
        writeEncryptionRequired = 0x08,
    };

    QUuid uuid;
    int properties = 0;
    int permissions = 0;
    // A fixed value is answered by the radio itself: the delegate never hears reads of it.
    std::optional<QByteArray> value;

    bool requiresEncryption() const { return permissions & (readEncryptionRequired | writeEncryptionRequired); }
};

// One service this computer serves, with its characteristics in order.
struct BluetoothGattService {
    QUuid uuid;
    bool primary = true;
    QList<BluetoothGattCharacteristic> characteristics;

    const BluetoothGattCharacteristic* characteristic(const QUuid& characteristicUuid) const
    {
        for (const BluetoothGattCharacteristic& candidate : characteristics) {
            if (candidate.uuid == characteristicUuid) {
                return &candidate;
            }
        }
        return nullptr;
    }
};

// What this computer advertises while it waits for centrals.
struct BluetoothAdvertisingData {
    QString localName;
    QList<QUuid> serviceUuids;
};

// ATT error codes a request is answered with, as Bluetooth numbers them.
namespace BluetoothAttResult {
inline constexpr int success = 0x00;
inline constexpr int readNotPermitted = 0x02;
inline constexpr int writeNotPermitted = 0x03;
inline constexpr int insufficientAuthentication = 0x05;
inline constexpr int requestNotSupported = 0x06;
inline constexpr int invalidOffset = 0x07;
inline constexpr int insufficientAuthorization = 0x08;
inline constexpr int invalidAttributeValueLength = 0x0D;
inline constexpr int unlikelyError = 0x0E;
inline constexpr int insufficientEncryption = 0x0F;
inline constexpr int insufficientResources = 0x11;
} // namespace BluetoothAttResult

// One read or write of a central on a characteristic this computer serves. A request that expects a
// response is answered exactly once, with `BluetoothPeripheralManager::respond`; a write without
// response expects none.
struct BluetoothAttRequest {
    enum class Kind { read, write };

    // Unique for the manager's life; what `respond` matches.
    quint64 id = 0;
    Kind kind = Kind::read;
    std::shared_ptr<BluetoothCentral> central;
    QUuid service;
    QUuid characteristic;
    int offset = 0;
    // What a write carries; empty for a read.
    QByteArray value;
    bool expectsResponse = true;

    QString description() const;
};

// What the platform hands back to a manager made with a restoration identifier when the program is
// started again for it. Absent parts were not kept.
struct BluetoothPeripheralRestoration {
    std::optional<QList<BluetoothGattService>> services;
    std::optional<BluetoothAdvertisingData> advertisingData;

    // The names of the parts present ("services", "advertisementData"), for the log.
    QStringList keys() const
    {
        QStringList names;
        if (services) {
            names.append(QStringLiteral("services"));
        }
        if (advertisingData) {
            names.append(QStringLiteral("advertisementData"));
        }
        return names;
    }
};

// What a peripheral manager reports, on the main thread.
class BluetoothPeripheralManagerDelegate {
public:
    virtual ~BluetoothPeripheralManagerDelegate() = default;

    virtual void peripheralManagerDidUpdateState(BluetoothRadio::State state) = 0;
    // Told before the first state report, and only to a manager made with a restoration identifier.
    virtual void peripheralManagerWillRestoreState(const BluetoothPeripheralRestoration&) { }
    virtual void peripheralManagerDidAddService(const QUuid&, const std::optional<BluetoothError>&) { }
    virtual void peripheralManagerDidStartAdvertising(const std::optional<BluetoothError>&) { }
    // A central switched a characteristic's notifications on or off, or left with them on.
    virtual void peripheralManagerDidSubscribe(const std::shared_ptr<BluetoothCentral>&, const QUuid&) { }
    virtual void peripheralManagerDidUnsubscribe(const std::shared_ptr<BluetoothCentral>&, const QUuid&) { }
    virtual void peripheralManagerDidReceiveRead(const BluetoothAttRequest& request) = 0;
    virtual void peripheralManagerDidReceiveWrite(const BluetoothAttRequest& request) = 0;
};

struct BluetoothPeripheralManagerOptions {
    // Where the platform can start the program again for its centrals, the name under which it keeps
    // the manager's services.
    QString restoreIdentifier;
};

// One user of the radio as a peripheral: serves its services to centrals that connect, advertises,
// answers their requests and notifies their subscriptions. Made by `BluetoothRadio::makePeripheralManager`;
// destroying it withdraws its services and its advertisement.
class BluetoothPeripheralManager {
public:
    virtual ~BluetoothPeripheralManager() = default;

    virtual BluetoothRadio::State state() const = 0;

    // Publishes the service; the outcome comes back as `peripheralManagerDidAddService`.
    virtual void addService(const BluetoothGattService& service) = 0;
    virtual void removeService(const QUuid& service) = 0;
    virtual void removeAllServices() = 0;

    // The outcome comes back as `peripheralManagerDidStartAdvertising`.
    virtual void startAdvertising(const BluetoothAdvertisingData& data) = 0;
    virtual void stopAdvertising() = 0;
    virtual bool isAdvertising() const = 0;

    // Answers a request once with an ATT result (`BluetoothAttResult`), and a read's value with it.
    // A second answer to the same request, or one to a request that expects none, is ignored.
    virtual void respond(const BluetoothAttRequest& request, int result, const QByteArray& value = {}) = 0;

    // Notifies `value` to the given subscribed centrals of the characteristic, or to all of them
    // when `centrals` is absent. False when it cannot go out now (not powered on, no such
    // characteristic, a value longer than a central's MTU allows); nothing is kept for later.
    virtual bool updateValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic,
        const std::optional<QList<std::shared_ptr<BluetoothCentral>>>& centrals = std::nullopt)
        = 0;

    // Whether a central that connects without having bonded with this computer is asked to bond, once
    // per connection; only where the program does the bonding itself (the simulated radio's centrals
    // bond as their script says).
    virtual void setBondsConnectedCentrals(bool) { }
};

} // namespace quillmar::platform
