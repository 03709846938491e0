#pragma once

#include <QList>

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"

namespace quillmar {

// The key-authentication peripheral without a radio: both flags start false; records deleted locks and salt requests.
class MockKeyAuthPeripheralManager : public KeyAuthPeripheralManagerProtocol {
public:
    bool isAllKeyDisabled() const override { return m_allKeyDisabled; }
    void setAllKeyDisabled(bool disabled) override { m_allKeyDisabled = disabled; }
    bool isQuillmarGoDisabled() const override { return false; }
    void requestSalt(const std::shared_ptr<Lock>& lock) override { saltRequests.append(lock); }
    void deleteLock(const std::shared_ptr<Lock>& lock) override { deletedLocks.append(lock); }

    QList<std::shared_ptr<Lock>> deletedLocks;
    QList<std::shared_ptr<Lock>> saltRequests;

private:
    bool m_allKeyDisabled = false;
};

} // namespace quillmar
