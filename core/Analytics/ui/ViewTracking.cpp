#include "core/Analytics/ui/ViewTracking.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "base/QMLogger.h"
#include "core/Foundation/ServiceKeys.h"

namespace quillmar {

namespace {

// Lives as a child of the view it watches.
class PageViewFilter final : public QObject {
public:
    PageViewFilter(QWidget* view, PageEvent event)
        : QObject(view)
        , m_event(event)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            try {
                ServiceContainer::shared().resolve(ServiceKeys::appTracker)->logPageView(m_event);
            } catch (const std::exception& error) {
                // Usage tracking never disturbs the view it describes.
                QMLogger::generic().error(u"Failed to track a page view: %{public}@", { LogArgument(error) });
            }
        }
        return false;
    }

private:
    PageEvent m_event;
};

} // namespace

QWidget* logPageView(QWidget* view, PageEvent event)
{
    view->installEventFilter(new PageViewFilter(view, event));
    return view;
}

void logAction(ActionEvent event, const TrackingParameters& parameters)
{
    try {
        ServiceContainer::shared().resolve(ServiceKeys::appTracker)->logAction(event, parameters);
    } catch (const std::exception& error) {
        QMLogger::generic().error(u"Failed to track an action: %{public}@", { LogArgument(error) });
    }
}

} // namespace quillmar
