#pragma once

#include <memory>

#include "core/Analytics/AppTracking.h"

class QWidget;

namespace quillmar {

// Reports a page view of `event` to `tracker` each time `view` is shown; the view keeps the tracker
// for as long as it lives. Returns `view`.
QWidget* logPageView(QWidget* view, std::shared_ptr<AppTracking> tracker, PageEvent event);

// Reports `event` to `tracker` at once.
void logAction(AppTracking& tracker, ActionEvent event, const TrackingParameters& parameters = std::nullopt);

} // namespace quillmar
