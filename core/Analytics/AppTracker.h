#pragma once

#include <memory>

#include "core/Analytics/AppTracking.h"

namespace quillmar {

namespace platform {
class UsageAnalytics;
}

// Turns usage events into the names the analytics service receives and hands them on with their
// parameters unchanged.
class AppTracker final : public AppTracking {
public:
    // Uses the platform's analytics service (none on Linux: events are dropped).
    AppTracker();
    explicit AppTracker(std::shared_ptr<platform::UsageAnalytics> analytics);
    ~AppTracker() override;

    void logFailedEvent(AppEvents event, const TrackingParameters& parameters = std::nullopt) override;
    void logGeneralEvent(AppEvents event, const TrackingParameters& parameters = std::nullopt) override;
    void logPageView(PageEvent event, const TrackingParameters& parameters = std::nullopt) override;
    void logFailedRequest(RequestEvent event, const TrackingParameters& parameters = std::nullopt) override;
    void logSuccessfulRequest(RequestEvent event, const TrackingParameters& parameters = std::nullopt) override;
    void logAction(ActionEvent event, const TrackingParameters& parameters = std::nullopt) override;
    void setUserProperty(const QString& propertyName, const QString& propertyValue) override;

private:
    std::shared_ptr<platform::UsageAnalytics> m_analytics;
};

} // namespace quillmar
