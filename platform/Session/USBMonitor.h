#pragma once

#include <functional>

#include <QList>
#include <QObject>

namespace quillmar::platform {

// Tells when USB devices arrive or leave. Devices present when it starts cause no call.
class USBMonitor : public QObject {
    Q_OBJECT

public:
    // true: a device arrived; false: a device left.
    using Callback = std::function<void(bool)>;

    using QObject::QObject;

    // Set before `start()`.
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    // Starts watching; false when the system cannot report USB changes.
    virtual bool start() = 0;

protected:
    // One batch of changes read together (true: arrival, false: removal): one call for the arrivals and
    // one for the removals, however many devices the batch holds.
    void deliverBatch(const QList<bool>& changes)
    {
        for (const bool arrived : { true, false }) {
            if (m_callback && changes.contains(arrived)) {
                m_callback(arrived);
            }
        }
    }

private:
    Callback m_callback;
};

} // namespace quillmar::platform
