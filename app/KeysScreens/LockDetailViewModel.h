#pragma once

#include <memory>

#include <QObject>

#include "app/KeysScreens/KeysScreensServices.h"

namespace quillmar {

class Lock;

// The lock detail's model: tells the lock's phone key at once when the lock is switched on or off,
// and says when the switch may not be used (all keys off, or away from every safe region).
class LockDetailViewModel : public QObject {
    Q_OBJECT

public:
    LockDetailViewModel(std::shared_ptr<Lock> lock, KeysScreensServices services, QObject* parent = nullptr);

    const std::shared_ptr<Lock>& lock() const { return m_lock; }
    bool isEnabledSwitchDisabled() const;
    // After the lock's `isEnabled` changed: the key reruns its status exchange.
    void lockEnabledChanged();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<Lock> m_lock;
    KeysScreensServices m_services;
    std::shared_ptr<KeyAuthPeripheralManagerProtocol> m_manager;
};

} // namespace quillmar
