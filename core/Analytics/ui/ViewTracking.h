#pragma once

#include <memory>

#include "core/Analytics/AppTracking.h"

class QWidget;

namespace quillmar {

// Reports a page view of `event` to `tracker` each time `view` appears: when it is shown, not when
// the window system shows its window again (a restored window is no new visit). The view keeps the
// tracker for as long as it lives. Returns `view`.
QWidget* logPageView(QWidget* view, std::shared_ptr<AppTracking> tracker, PageEvent event);
// The same with a tracker that outlives the view (the application's one tracker).
QWidget* logPageView(QWidget* view, AppTracking& tracker, PageEvent event);

// Reports `event` to `tracker` at once.
void logAction(AppTracking& tracker, ActionEvent event, const TrackingParameters& parameters = std::nullopt);

} // namespace quillmar
