#pragma once

#include <chrono>
#include <memory>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

namespace platform {
class BluetoothCentralManager;
} // namespace platform
class Clock;
class QuillmarGoKeyManager;
class Timer;

// Whether each key's phone is still here: its lost link tried again (at once, then backing off), a
// phone heard again linked at once, and the departure of a phone whose link ended decided only once
// its settling time has run, the radio has had its say, and a last look has not found it.
class PhoneLinkLiveness : public QObject {
    Q_OBJECT

public:
    using BluetoothPeripheral = platform::BluetoothPeripheral;

    // Connects through `manager`, and hands the phones it connects to `delegate`.
    PhoneLinkLiveness(platform::BluetoothCentralManager& manager, const QuillmarGoKeyManager& keyManager, Clock& clock,
        platform::BluetoothPeripheralDelegate& delegate, QObject* parent = nullptr);

    // A key's phone heard from; whether it cut a pending back-off short.
    bool phoneSeen(const std::shared_ptr<BluetoothPeripheral>& peripheral);
    // The radio came on: the phones whose links went with it have their time to come back, counted
    // from now.
    void radioOn();
    // The radio went: a link that ended just before it went with it, and no check of a departure is left.
    void radioOff();
    // A link of ours came up.
    void connected(const QUuid& identifier);
    // An attempt to connect failed: when it was the last look at the phone, its departure is decided.
    void connectFailed(const QUuid& identifier);
    // The phone's link ended with the radio on: it is awaited, not gone yet.
    void linkEnded(const QUuid& identifier);
    void connectionLost(const std::shared_ptr<BluetoothPeripheral>& peripheral);
    void identifierChanged(const QUuid& previous, const QUuid& current);
    // Phones let go of (their last key deleted), whose coming disconnection is not answered.
    void release(const QUuid& identifier) { m_released.insert(identifier); }
    bool isReleased(const QUuid& identifier) const { return m_released.contains(identifier); }
    // Forgets the phone's back-off, checks and sightings.
    void forget(const QUuid& identifier);

private:
    using LinkState = BluetoothPeripheral::LinkState;

    bool belongsToKey(const BluetoothPeripheral& peripheral) const;
    // In `delay`, with the radio still on, the awaited keys of the phone `identifier` whose link is not
    // up have left.
    void checkDepartureAfter(const QUuid& identifier, std::chrono::milliseconds delay);
    void confirmDepartures(const QUuid& identifier);
    // A connection attempt to the phone whose outcome decides its departure; false when none can be
    // made (its link is up, or it is not known).
    bool lookOnceMore(const QUuid& identifier);

    // The key-auth central's.
    platform::BluetoothCentralManager* m_manager;
    const QuillmarGoKeyManager& m_keyManager;
    Clock& m_clock;
    platform::BluetoothPeripheralDelegate* m_delegate;
    // Per phone: the reconnection back-off.
    QHash<QUuid, int> m_reconnectFailures;
    QHash<QUuid, QPointer<Timer>> m_reconnectTimers;
    // Per phone: the pending check of whether its awaited keys left.
    QHash<QUuid, QPointer<Timer>> m_departureChecks;
    // Phones whose link ended with the radio on, not heard since, and neither linked again nor found
    // gone yet: they are tried every `SettlingRetryInterval`, and the first sighting of one is relinked
    // at once.
    QSet<QUuid> m_unheardSinceLinkEnd;
    // Phones whose settling time ran out unheard, whose departure waits on the attempt looking for them.
    QSet<QUuid> m_lastLook;
    // Phones found gone and not linked since: the first sighting of one is its return.
    QSet<QUuid> m_departed;
    // When each key's phone was last heard from, on the clock's monotonic time.
    QHash<QUuid, std::chrono::nanoseconds> m_lastSeen;
    QSet<QUuid> m_released;
};

} // namespace quillmar
