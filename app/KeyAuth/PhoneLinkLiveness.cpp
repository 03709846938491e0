#include "app/KeyAuth/PhoneLinkLiveness.h"

#include <algorithm>

#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/KeyAuth/QuillmarGoKeyManager.h"
#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Timer.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

namespace {

const QMLogger& linkLog()
{
    return QMLogger::keyAuth();
}

// A phone by its identifier: its name is the one its owner gave it, often their own.
QString linkPeripheralId(const platform::BluetoothPeripheral& peripheral)
{
    return peripheral.identifier().toString(QUuid::WithoutBraces);
}

} // namespace

PhoneLinkLiveness::PhoneLinkLiveness(platform::BluetoothCentralManager& manager, const QuillmarGoKeyManager& keyManager,
    Clock& clock, platform::BluetoothPeripheralDelegate& delegate, QObject* parent)
    : QObject(parent)
    , m_manager(&manager)
    , m_keyManager(keyManager)
    , m_clock(clock)
    , m_delegate(&delegate)
{
}

bool PhoneLinkLiveness::belongsToKey(const BluetoothPeripheral& peripheral) const
{
    return !m_keyManager.keys(peripheral).isEmpty();
}

// A phone that comes back is connected as soon as it is heard, not when its back-off (by then up to
// a minute) runs out, and starts a fresh back-off; failures while it stays in sight keep backing off,
// so a phone that is here but refuses is not asked at every advertisement. A phone that was found gone
// is back at its first sighting, however recently it was heard before it left. A phone heard for the
// first time since its link ended is connected at once too: a short gap in its link would otherwise
// last until the back-off's next attempt.
bool PhoneLinkLiveness::phoneSeen(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const QUuid identifier = peripheral->identifier();
    const std::chrono::nanoseconds now = m_clock.monotonicNow();
    const auto last = m_lastSeen.constFind(identifier);
    const bool returned = last == m_lastSeen.cend() || now - *last >= KeyAuthCentralManager::AbsenceBeforeReturn
        || m_departed.contains(identifier);
    const bool firstSinceLinkEnd = m_unheardSinceLinkEnd.remove(identifier);
    m_lastSeen.insert(identifier, now);
    // A pending back-off means the phone has no link of ours and no connection under way.
    const QPointer<Timer> backOff = m_reconnectTimers.value(identifier);
    if (!backOff || !backOff->isActive()) {
        // Without one, a phone heard with no link and no connection under way is reached by nothing
        // else (a radio back after a restart that did not list it yet): it is connected now.
        if (peripheral->state() != LinkState::disconnected || m_released.contains(identifier)
            || m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
            return false;
        }
        linkLog().info(u"'%{public}@' is heard without a link: connecting", { linkPeripheralId(*peripheral) });
        m_departed.remove(identifier);
        peripheral->setDelegate(m_delegate);
        m_manager->connect(peripheral);
        return true;
    }
    if (!returned && !firstSinceLinkEnd) {
        return true;
    }
    backOff->stop();
    m_departed.remove(identifier);
    if (returned) {
        linkLog().info(u"'%{public}@' is back: reconnecting", { linkPeripheralId(*peripheral) });
        m_reconnectFailures.insert(identifier, 1);
    } else {
        linkLog().info(
            u"'%{public}@' is heard again after its link ended: reconnecting", { linkPeripheralId(*peripheral) });
    }
    peripheral->setDelegate(m_delegate);
    m_manager->connect(peripheral);
    return true;
}

void PhoneLinkLiveness::radioOn()
{
    // The phones whose links went with the radio have their time to come back, counted from now.
    QSet<QUuid> awaited;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (key->awaited() && key->peripheralId()) {
            awaited.insert(key->peripheralId()->rawValue().uuid());
        }
    }
    for (const QUuid& identifier : std::as_const(awaited)) {
        checkDepartureAfter(identifier, KeyAuthCentralManager::ReturnAfterRadio);
    }
}

void PhoneLinkLiveness::radioOff()
{
    // A link that ended just before the radio went, went with it: no check of a departure is left.
    for (const QPointer<Timer>& check : std::as_const(m_departureChecks)) {
        if (check) {
            check->deleteLater();
        }
    }
    m_departureChecks.clear();
    m_unheardSinceLinkEnd.clear();
    m_lastLook.clear();
}

void PhoneLinkLiveness::connected(const QUuid& identifier)
{
    m_reconnectFailures.remove(identifier);
    m_unheardSinceLinkEnd.remove(identifier);
    m_lastLook.remove(identifier);
    m_departed.remove(identifier);
}

void PhoneLinkLiveness::connectFailed(const QUuid& identifier)
{
    // The last look did not find the phone: it has left, unless it was heard meanwhile, or unless the
    // radio is going down: that ends the connections under way before it reports itself off (or gone,
    // for a BlueZ that stops), and a look the radio cut short learnt nothing of the phone.
    if (m_lastLook.remove(identifier)) {
        checkDepartureAfter(identifier, KeyAuthCentralManager::LastLookSettling);
    }
}

void PhoneLinkLiveness::linkEnded(const QUuid& identifier)
{
    if (!m_released.contains(identifier)) {
        m_unheardSinceLinkEnd.insert(identifier);
        checkDepartureAfter(identifier, KeyAuthCentralManager::LinkEndSettling);
    }
}

void PhoneLinkLiveness::identifierChanged(const QUuid& previous, const QUuid& current)
{
    if (m_reconnectFailures.contains(previous)) {
        m_reconnectFailures.insert(current, m_reconnectFailures.take(previous));
    }
    if (m_reconnectTimers.contains(previous)) {
        m_reconnectTimers.insert(current, m_reconnectTimers.take(previous));
    }
    if (m_lastSeen.contains(previous)) {
        m_lastSeen.insert(current, m_lastSeen.take(previous));
    }
    if (m_departureChecks.contains(previous)) {
        m_departureChecks.insert(current, m_departureChecks.take(previous));
    }
    for (QSet<QUuid>* phones : { &m_unheardSinceLinkEnd, &m_lastLook, &m_departed }) {
        if (phones->remove(previous)) {
            phones->insert(current);
        }
    }
    if (m_released.remove(previous)) {
        m_released.insert(current);
    }
}

void PhoneLinkLiveness::forget(const QUuid& identifier)
{
    if (const QPointer<Timer> reconnect = m_reconnectTimers.take(identifier)) {
        reconnect->deleteLater();
    }
    if (const QPointer<Timer> check = m_departureChecks.take(identifier)) {
        check->deleteLater();
    }
    m_lastSeen.remove(identifier);
    m_unheardSinceLinkEnd.remove(identifier);
    m_lastLook.remove(identifier);
    m_departed.remove(identifier);
}

// A lost link is tried again at once; each further failure in a row waits twice as long (1 s up to
// a minute), so a phone that is away does not keep the radio busy. Hearing the phone again ends the
// wait (`phoneSeen`). While the settling time after its link ended runs and the phone is unheard, it
// is tried every `KeyAuthCentralManager::SettlingRetryInterval` instead, and those tries count as one failure.
void PhoneLinkLiveness::connectionLost(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const QUuid identifier = peripheral->identifier();
    // With the radio off the power-on reconnects every phone; a key deleted meanwhile no longer wants it.
    if (m_released.remove(identifier) || !belongsToKey(*peripheral)
        || m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
        m_reconnectFailures.remove(identifier);
        return;
    }
    const int failures = m_reconnectFailures.value(identifier);
    const bool settling = failures > 0 && m_unheardSinceLinkEnd.contains(identifier);
    if (!settling) {
        m_reconnectFailures.insert(identifier, failures + 1);
    }
    if (failures == 0) {
        m_manager->connect(peripheral);
        return;
    }
    const auto delay = settling ? KeyAuthCentralManager::SettlingRetryInterval
                                : std::min<std::chrono::milliseconds>(
                                    std::chrono::milliseconds(1'000) * (qint64(1) << std::min(failures - 1, 6)),
                                    KeyAuthCentralManager::MaxReconnectDelay);
    QPointer<Timer>& timer = m_reconnectTimers[identifier];
    if (!timer) {
        timer = m_clock.createTimer(this);
        timer->setSingleShot(true);
    }
    timer->disconnect(this);
    connect(timer, &Timer::timeout, this, [this, weak = std::weak_ptr<BluetoothPeripheral>(peripheral)] {
        const auto target = weak.lock();
        if (target && target->state() == LinkState::disconnected && belongsToKey(*target)) {
            m_manager->connect(target);
        }
    });
    timer->start(delay);
}

void PhoneLinkLiveness::checkDepartureAfter(const QUuid& identifier, std::chrono::milliseconds delay)
{
    QPointer<Timer>& check = m_departureChecks[identifier];
    if (!check) {
        check = m_clock.createTimer(this);
        check->setSingleShot(true);
        // Looked up when it fires: the phone may be known by another identifier by then.
        connect(check, &Timer::timeout, this,
            [this, timer = check.data()] { confirmDepartures(m_departureChecks.key(QPointer<Timer>(timer))); });
    }
    check->start(delay);
}

void PhoneLinkLiveness::confirmDepartures(const QUuid& identifier)
{
    if (identifier.isNull() || m_manager->state() != platform::BluetoothRadio::State::poweredOn) {
        return;
    }
    // Heard within the time it is given, the phone has not left, though the link our back-off brings
    // back may still be coming: it is given its time again, counted from that sighting.
    if (const auto last = m_lastSeen.constFind(identifier); last != m_lastSeen.cend()) {
        const std::chrono::nanoseconds since = m_clock.monotonicNow() - *last;
        if (since < KeyAuthCentralManager::LinkEndSettling) {
            checkDepartureAfter(identifier,
                std::chrono::ceil<std::chrono::milliseconds>(KeyAuthCentralManager::LinkEndSettling - since));
            return;
        }
    }
    // Unheard all through its settling time, the phone is looked for once more and that look decides:
    // one back in reach at the last moment is linked by it.
    if (m_unheardSinceLinkEnd.remove(identifier) && lookOnceMore(identifier)) {
        return;
    }
    bool gone = false;
    for (const auto& key : m_keyManager.quillmarGoKeys()) {
        if (!key->peripheralId() || key->peripheralId()->rawValue().uuid() != identifier) {
            continue;
        }
        // A phone linked again is here, whether or not it has proved its key yet.
        const std::shared_ptr<BluetoothPeripheral>& peripheral = key->peripheral();
        if (peripheral && peripheral->state() == LinkState::connected) {
            continue;
        }
        key->confirmDeparture();
        gone = true;
    }
    if (gone) {
        m_departed.insert(identifier);
    }
}

bool PhoneLinkLiveness::lookOnceMore(const QUuid& identifier)
{
    const auto found = m_manager->retrievePeripherals({ identifier });
    if (found.isEmpty()) {
        return false;
    }
    const std::shared_ptr<BluetoothPeripheral>& peripheral = found.first();
    if (!belongsToKey(*peripheral)) {
        return false;
    }
    if (peripheral->state() == LinkState::disconnected) {
        if (const QPointer<Timer> retry = m_reconnectTimers.value(identifier)) {
            retry->stop();
        }
        peripheral->setDelegate(m_delegate);
        m_manager->connect(peripheral);
    } else if (peripheral->state() != LinkState::connecting) {
        return false;
    }
    m_lastLook.insert(identifier);
    return true;
}

} // namespace quillmar
