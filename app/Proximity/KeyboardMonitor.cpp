#include "app/Proximity/KeyboardMonitor.h"

#include "base/QMLogger.h"

namespace quillmar {

KeyboardMonitor::KeyboardMonitor(
    std::shared_ptr<platform::KeyEventSource> source, const QMLogger& logger, Callback callback)
    : m_source(std::move(source))
    , m_logger(logger)
    , m_listener(std::make_shared<Listener>(Listener { std::move(callback), 0 }))
{
}

bool KeyboardMonitor::start(const QList<platform::KeyEvent::Type>& eventTypes)
{
    if (!m_listening) {
        quint64 mask = 0;
        for (const platform::KeyEvent::Type type : eventTypes) {
            const int bit = static_cast<int>(type);
            if (bit >= 0 && bit < 64) {
                mask |= quint64(1) << bit;
            }
        }
        m_listener->eventMask = mask;
        const std::weak_ptr<Listener> weak = m_listener;
        const auto deliver = [weak](const platform::KeyEvent& event) {
            const std::shared_ptr<Listener> listener = weak.lock();
            const int bit = static_cast<int>(event.type);
            if (listener && listener->callback && bit >= 0 && bit < 64 && (listener->eventMask & (quint64(1) << bit))) {
                listener->callback(event.type, event);
            }
        };
        if (!m_source || !m_source->listen(deliver)) {
            m_logger.error(u"Failed to create CGEvent.tapCreate");
            return false;
        }
        m_listening = true;
    }
    m_isKeyboardMonitoring = true;
    return true;
}

} // namespace quillmar
