#include "app/KeyAuth/KeyRssiSampling.h"

#include <algorithm>

#include <QSet>

#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/KeyAuth/QuillmarGoKeyManager.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/Timer.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

KeyRssiSampling::KeyRssiSampling(const QuillmarGoKeyManager& keyManager, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_keyManager(keyManager)
{
    m_readRSSITimer = clock.createTimer(this);
    connect(m_readRSSITimer, &Timer::timeout, this, &KeyRssiSampling::readRSSIOfConnectedKeys);
}

void KeyRssiSampling::start()
{
    m_readRSSITimer->start(KeyAuthCentralManager::RssiInterval);
}

void KeyRssiSampling::stop()
{
    m_readRSSITimer->stop();
}

void KeyRssiSampling::readRSSIOfConnectedKeys()
{
    ++m_timerCounter;
    const auto keys = m_keyManager.quillmarGoKeys();
    const bool present = std::any_of(
        keys.cbegin(), keys.cend(), [](const auto& key) { return key->authenticated() && !key->isScanning(); });
    if (present && m_timerCounter % KeyAuthCentralManager::RssiTicksWhileAuthenticated != 0) {
        return;
    }
    QSet<const platform::BluetoothPeripheral*> asked;
    for (const auto& key : keys) {
        const platform::BluetoothPeripheral* peripheral = key->peripheral().get();
        if (!peripheral || !key->isConnected()
            || peripheral->state() != platform::BluetoothPeripheral::LinkState::connected
            || asked.contains(peripheral)) {
            continue;
        }
        asked.insert(peripheral);
        key->peripheral()->readRssi();
    }
}

} // namespace quillmar
