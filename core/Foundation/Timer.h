#pragma once

#include <chrono>

#include <QObject>

namespace quillmar {

// A timer made by a `Clock`: QTimer's shape, so code written against it reads like Qt code, while
// tests drive it from a manual clock instead of waiting.
class Timer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    std::chrono::milliseconds interval() const { return m_interval; }

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

    // (Re)starts the timer: it fires `interval` from now, and then every `interval` unless single-shot.
    void start() { armTimer(); }
    void start(std::chrono::milliseconds interval)
    {
        setInterval(interval);
        armTimer();
    }
    void stop() { disarmTimer(); }
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();

protected:
    virtual void armTimer() = 0;
    virtual void disarmTimer() = 0;

private:
    std::chrono::milliseconds m_interval { 0 };
    bool m_singleShot = false;
};

} // namespace quillmar
