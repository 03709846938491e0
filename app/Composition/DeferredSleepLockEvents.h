#pragma once

#include <functional>
#include <memory>

#include "platform/Session/SleepLockEvents.h"

namespace quillmar {

// The desktop session's sleep and lock events, subscribed to late: connecting to the system and
// session buses costs start-up time before the first window shows. Once started it hands on every
// event of the system's source; before that it reports nothing (and says so through isAvailable).
class DeferredSleepLockEvents final : public platform::SleepLockEvents {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<platform::SleepLockEvents>()>;

    explicit DeferredSleepLockEvents(Factory factory, QObject* parent = nullptr);
    ~DeferredSleepLockEvents() override;

    bool isAvailable() const override { return m_source && m_source->isAvailable(); }
    // Makes the source and follows it; only the first call does anything.
    void start();

private:
    Factory m_factory;
    std::unique_ptr<platform::SleepLockEvents> m_source;
};

} // namespace quillmar
