#pragma once

#include <QList>

#include "app/Shell/KeyAuthPeripheralManagerProtocol.h"

namespace quillmar {

// The key-authentication peripheral without a radio: both flags start false; records deleted locks.
class MockKeyAuthPeripheralManager : public KeyAuthPeripheralManagerProtocol {
public:
    bool isAllKeyDisabled() const override { return m_allKeyDisabled; }
    void setAllKeyDisabled(bool disabled) override { m_allKeyDisabled = disabled; }
    bool isQuillmarGoDisabled() const override { return false; }
    void deleteLock(const std::shared_ptr<Lock>& lock) override { deletedLocks.append(lock); }

    QList<std::shared_ptr<Lock>> deletedLocks;

private:
    bool m_allKeyDisabled = false;
};

} // namespace quillmar
