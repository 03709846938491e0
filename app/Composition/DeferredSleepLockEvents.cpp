#include "app/Composition/DeferredSleepLockEvents.h"

namespace quillmar {

DeferredSleepLockEvents::DeferredSleepLockEvents(Factory factory, QObject* parent)
    : platform::SleepLockEvents(parent)
    , m_factory(std::move(factory))
{
}

DeferredSleepLockEvents::~DeferredSleepLockEvents() = default;

void DeferredSleepLockEvents::start()
{
    if (m_source) {
        return;
    }
    m_source = m_factory();
    connect(m_source.get(), &platform::SleepLockEvents::eventOccurred, this, &platform::SleepLockEvents::eventOccurred);
}

} // namespace quillmar
