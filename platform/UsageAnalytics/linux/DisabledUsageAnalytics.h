#pragma once

#include "platform/UsageAnalytics/UsageAnalytics.h"

namespace quillmar::platform {

// No analytics service is configured on Linux: events are dropped here.
class DisabledUsageAnalytics final : public UsageAnalytics {
public:
    void logEvent(const QString&, const std::optional<QVariantMap>&) override { }
    void setUserProperty(const QString&, const QString&) override { }
};

} // namespace quillmar::platform
