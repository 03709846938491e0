#include "core/Analytics/ui/ViewTracking.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "base/QMLogger.h"

namespace quillmar {

namespace {

// Lives as a child of the view it watches.
class PageViewFilter final : public QObject {
public:
    PageViewFilter(QWidget* view, std::shared_ptr<AppTracking> owned, AppTracking& tracker, PageEvent event)
        : QObject(view)
        , m_owned(std::move(owned))
        , m_tracker(tracker)
        , m_event(event)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show && !event->spontaneous()) {
            try {
                m_tracker.logPageView(m_event);
            } catch (const std::exception& error) {
                // Usage tracking never disturbs the view it describes.
                QMLogger::generic().error(u"Failed to track a page view: %{public}@", { LogArgument(error) });
            }
        }
        return false;
    }

private:
    std::shared_ptr<AppTracking> m_owned;
    AppTracking& m_tracker;
    PageEvent m_event;
};

} // namespace

QWidget* logPageView(QWidget* view, std::shared_ptr<AppTracking> tracker, PageEvent event)
{
    AppTracking& kept = *tracker;
    view->installEventFilter(new PageViewFilter(view, std::move(tracker), kept, event));
    return view;
}

QWidget* logPageView(QWidget* view, AppTracking& tracker, PageEvent event)
{
    view->installEventFilter(new PageViewFilter(view, nullptr, tracker, event));
    return view;
}

void logAction(AppTracking& tracker, ActionEvent event, const TrackingParameters& parameters)
{
    try {
        tracker.logAction(event, parameters);
    } catch (const std::exception& error) {
        QMLogger::generic().error(u"Failed to track an action: %{public}@", { LogArgument(error) });
    }
}

} // namespace quillmar
