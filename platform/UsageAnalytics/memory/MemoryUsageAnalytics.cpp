#include "platform/UsageAnalytics/memory/MemoryUsageAnalytics.h"

namespace quillmar::platform {

void MemoryUsageAnalytics::logEvent(const QString& name, const std::optional<QVariantMap>& parameters)
{
    std::lock_guard lock(m_mutex);
    m_events.append(Event { name, parameters });
}

void MemoryUsageAnalytics::setUserProperty(const QString& value, const QString& propertyName)
{
    std::lock_guard lock(m_mutex);
    m_userProperties.append(UserProperty { propertyName, value });
}

QList<MemoryUsageAnalytics::Event> MemoryUsageAnalytics::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

QStringList MemoryUsageAnalytics::eventNames() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    names.reserve(m_events.size());
    for (const auto& event : m_events) {
        names.append(event.name);
    }
    return names;
}

QList<MemoryUsageAnalytics::UserProperty> MemoryUsageAnalytics::userProperties() const
{
    std::lock_guard lock(m_mutex);
    return m_userProperties;
}

void MemoryUsageAnalytics::clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_userProperties.clear();
}

} // namespace quillmar::platform
