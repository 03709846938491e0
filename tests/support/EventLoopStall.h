#pragma once

#include <algorithm>
#include <functional>

#include <QElapsedTimer>
#include <QTimer>

namespace quillmar::test {

// Watches the calling thread's event loop from its making: the longest time, in milliseconds, between
// two of its turns (a 1 ms timer), each turn also doing `turn` (a round trip to the X server, as
// drawing a window does).
class EventLoopStall {
public:
    explicit EventLoopStall(std::function<void()> turn = {})
        : m_turn(std::move(turn))
    {
        m_clock.start();
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, &m_ticks, [this] {
            if (m_turn) {
                m_turn();
            }
            m_longest = std::max(m_longest, m_clock.elapsed() - m_last);
            m_last = m_clock.elapsed();
        });
        m_ticks.start();
    }

    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed() - m_last); }

private:
    std::function<void()> m_turn;
    QElapsedTimer m_clock;
    QTimer m_ticks;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace quillmar::test
