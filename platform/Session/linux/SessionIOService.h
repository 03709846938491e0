#pragma once

#include <memory>

#include <QDBusConnection>

#include "platform/Session/IOService.h"

namespace quillmar::platform {

class X11IdleTime;

// The input-idle time of the session: GNOME's org.gnome.Mutter.IdleMonitor when it runs (it sees
// Wayland and X11 input alike); else, in an X11 session, the X server's counter; else none.
class SessionIOService : public IOService {
public:
    // `x11` is the X server's counter when the session has one.
    SessionIOService(QDBusConnection sessionBus, std::unique_ptr<X11IdleTime> x11);
    ~SessionIOService() override;

    // As of the last reading (before the first, whether a counter was found when it was made).
    bool isAvailable() const override { return m_available; }
    QCoro::Task<double> hidIdleTime() override;

    // Which counter it reads, for the factory's log line.
    QString sourceName() const;

private:
    bool mutterRuns() const;

    QDBusConnection m_bus;
    std::unique_ptr<X11IdleTime> m_x11;
    bool m_available = false;
};

} // namespace quillmar::platform
