#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

namespace quillmar::platform {

// The usage-analytics service that counts how the product is used. Fire and forget: callers never
// learn whether an event arrived.
class UsageAnalytics {
public:
    virtual ~UsageAnalytics() = default;

    // Absent parameters are handed on as no dictionary at all, not as an empty one.
    virtual void logEvent(const QString& name, const std::optional<QVariantMap>& parameters) = 0;
    virtual void setUserProperty(const QString& value, const QString& propertyName) = 0;
};

} // namespace quillmar::platform
