#pragma once

#include <memory>

namespace quillmar {

class Lock;

// Serves phone keys that connect to this computer as a lock; made only when some user has a lock.
class KeyAuthPeripheralManagerProtocol {
public:
    virtual ~KeyAuthPeripheralManagerProtocol() = default;
    virtual bool isAllKeyDisabled() const = 0;
    virtual void setAllKeyDisabled(bool disabled) = 0;
    virtual bool isQuillmarGoDisabled() const = 0;
    // Asks the lock's connected phone key, if any, to run the salt and status exchange again, so that it
    // learns at once whether the lock is enabled.
    virtual void requestSalt(const std::shared_ptr<Lock>& lock) = 0;
    // Forgets a lock that is being removed.
    virtual void deleteLock(const std::shared_ptr<Lock>& lock) = 0;
};

} // namespace quillmar
