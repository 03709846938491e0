#pragma once

#include <mutex>

#include <QList>

#include "platform/UsageAnalytics/UsageAnalytics.h"

namespace quillmar::platform {

// Records everything it is handed, so tests can check the event names and parameters sent.
class MemoryUsageAnalytics final : public UsageAnalytics {
public:
    struct Event {
        QString name;
        std::optional<QVariantMap> parameters;
    };
    struct UserProperty {
        QString name;
        QString value;
    };

    void logEvent(const QString& name, const std::optional<QVariantMap>& parameters) override;
    void setUserProperty(const QString& value, const QString& propertyName) override;

    QList<Event> events() const;
    QStringList eventNames() const;
    QList<UserProperty> userProperties() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<Event> m_events;
    QList<UserProperty> m_userProperties;
};

} // namespace quillmar::platform
