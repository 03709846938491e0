#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "core/Analytics/TrackingEvents.h"

namespace quillmar {

// Extra values sent with a usage event; absent parameters reach the analytics service as no dictionary.
using TrackingParameters = std::optional<QVariantMap>;

// Reports usage events. Resolved from the service container under "appTracker"; every call returns
// at once and never fails its caller.
class AppTracking {
public:
    virtual ~AppTracking() = default;

    virtual void logFailedEvent(AppEvents event, const TrackingParameters& parameters = std::nullopt) = 0;
    virtual void logGeneralEvent(AppEvents event, const TrackingParameters& parameters = std::nullopt) = 0;
    virtual void logPageView(PageEvent event, const TrackingParameters& parameters = std::nullopt) = 0;
    virtual void logFailedRequest(RequestEvent event, const TrackingParameters& parameters = std::nullopt) = 0;
    virtual void logSuccessfulRequest(RequestEvent event, const TrackingParameters& parameters = std::nullopt) = 0;
    virtual void logAction(ActionEvent event, const TrackingParameters& parameters = std::nullopt) = 0;
    virtual void setUserProperty(const QString& propertyName, const QString& propertyValue) = 0;
};

} // namespace quillmar
