#pragma once

#include <memory>

#include <QSemaphore>
#include <QThreadPool>

namespace quillmar::test {

// Keeps every thread of `pool` busy from its making until `release` (or its end): work started on the
// pool meanwhile waits in its queue. For showing that work does not need a pool, Qt's own above all,
// whose work a paint waits for.
class HeldThreadPool {
public:
    explicit HeldThreadPool(QThreadPool& pool)
        : m_held(pool.maxThreadCount())
    {
        const auto started = std::make_shared<QSemaphore>();
        for (int i = 0; i < m_held; ++i) {
            pool.start([started, released = m_released] {
                started->release();
                released->acquire();
            });
        }
        started->acquire(m_held);
    }
    ~HeldThreadPool() { release(); }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    void release()
    {
        m_released->release(m_held);
        m_held = 0;
    }

private:
    int m_held;
    // Shared with the held threads, which may still be on their way out when this goes.
    std::shared_ptr<QSemaphore> m_released = std::make_shared<QSemaphore>();
};

} // namespace quillmar::test
