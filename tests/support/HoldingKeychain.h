#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include "platform/Keychain/memory/MemoryKeychain.h"

namespace quillmar::test {

// A keychain whose next read of one item waits until the test lets it go, as the keychain daemon
// does while it stores a large item; it notes the thread that read.
class HoldingKeychain : public platform::MemoryKeychain {
public:
    void holdNextRead(const QString& key)
    {
        QMutexLocker lock(&m_holdMutex);
        m_heldKey = key;
        m_heldThread = nullptr;
    }
    void release() { m_released.release(); }
    QThread* heldThread() const
    {
        QMutexLocker lock(&m_holdMutex);
        return m_heldThread;
    }

    std::optional<QByteArray> data(const QString& key) const override
    {
        bool hold = false;
        {
            QMutexLocker lock(&m_holdMutex);
            hold = m_heldKey == key;
            if (hold) {
                m_heldKey.clear();
                m_heldThread = QThread::currentThread();
            }
        }
        // Bounded, so that a read made on the test's own thread fails the test instead of hanging it.
        if (hold) {
            m_released.tryAcquire(1, 5000);
        }
        return MemoryKeychain::data(key);
    }

private:
    mutable QMutex m_holdMutex;
    mutable QString m_heldKey;
    mutable QThread* m_heldThread = nullptr;
    mutable QSemaphore m_released;
};

} // namespace quillmar::test
