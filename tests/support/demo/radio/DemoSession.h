#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>

namespace quillmar::test {

// The desktop session of a demo, served on the demo's session bus in place of the real one: logind's
// manager and this login session (locked hint, Lock, Unlock, an idle inhibitor), GNOME's idle monitor
// and one MPRIS media player. `Quillmar --demo` reads and locks this session only.
class DemoSession : public QObject {
    Q_OBJECT

public:
    static constexpr auto SessionPath = "/org/freedesktop/login1/session/demo";

    explicit DemoSession(QDBusConnection bus, QObject* parent = nullptr);
    ~DemoSession() override;

    // Owns the services' names and serves their objects; false when the bus refuses one.
    bool start();

    // Input: the idle time starts again from 0.
    void touch();
    qint64 idleMilliseconds() const { return m_lastInput.elapsed(); }

    bool isLocked() const { return m_locked; }
    // Locks or unlocks the session as its lock screen would, telling the bus.
    void setLocked(bool locked);

    bool isPlaying() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }

    // Idle inhibitors handed out and not yet closed by their holder.
    int inhibitorCount() const;

Q_SIGNALS:
    void lockedChanged(bool locked);

private:
    class Objects;

    QDBusConnection m_bus;
    Objects* m_objects;
    QElapsedTimer m_lastInput;
    bool m_locked = false;
    bool m_playing = false;
};

} // namespace quillmar::test
