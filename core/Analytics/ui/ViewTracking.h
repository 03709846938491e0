#pragma once

#include "core/Analytics/AppTracking.h"

class QWidget;

namespace quillmar {

// Reports a page view of `event` each time `view` is shown, through the "appTracker" service of the
// shared container. Returns `view`.
QWidget* logPageView(QWidget* view, PageEvent event);

// Reports `event` at once through the "appTracker" service of the shared container.
void logAction(ActionEvent event, const TrackingParameters& parameters = std::nullopt);

} // namespace quillmar
