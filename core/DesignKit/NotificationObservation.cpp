#include "core/DesignKit/NotificationObservation.h"

namespace quillmar::NotificationObservation {

namespace notificationobservation_detail {

// Holds a view's observation; destroyed with the view, which ends the observation.
class ViewObservation : public QObject {
public:
    ViewObservation(QObject* view, ObservationToken token)
        : QObject(view)
        , m_token(std::move(token))
    {
    }

private:
    ObservationToken m_token;
};

} // namespace notificationobservation_detail

void addObserver(NotificationCenter& center, const QString& name, QObject* sender, SubscriptionStore& store,
    QObject* context, std::function<void(const Notification&)> callback)
{
    store.add(center.observe(name, context, std::move(callback), sender));
}

void onReceive(
    NotificationCenter& center, const QString& name, QObject* view, std::function<void(const Notification&)> action)
{
    new notificationobservation_detail::ViewObservation(view, center.observe(name, view, std::move(action)));
}

} // namespace quillmar::NotificationObservation
