#include "core/Analytics/AppTracker.h"

#include "platform/UsageAnalytics/linux/DisabledUsageAnalytics.h"

namespace quillmar {

namespace {

// General events have no event type of their own.
constexpr QStringView GeneralWord = u"general";

QString joined(QStringView firstWord, const QString& rest)
{
    return firstWord + u'_' + rest;
}

} // namespace

AppTracker::AppTracker()
    : AppTracker(std::make_shared<platform::DisabledUsageAnalytics>())
{
}

AppTracker::AppTracker(std::shared_ptr<platform::UsageAnalytics> analytics)
    : m_analytics(std::move(analytics))
{
}

AppTracker::~AppTracker() = default;

void AppTracker::logFailedEvent(AppEvents event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(joined(GeneralWord, enumText(event) + QStringLiteral("_error")), parameters);
}

void AppTracker::logGeneralEvent(AppEvents event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(joined(GeneralWord, rawValue(event).toString()), parameters);
}

void AppTracker::logPageView(PageEvent event, const TrackingParameters& parameters)
{
    const QString page = rawValue(event).toString().toUpper() + QStringLiteral("PAGE");
    m_analytics->logEvent(joined(rawValue(TrackingEventType::pageView), page), parameters);
}

void AppTracker::logFailedRequest(RequestEvent event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(
        joined(rawValue(TrackingEventType::request), enumText(event) + QStringLiteral("_failed")), parameters);
}

void AppTracker::logSuccessfulRequest(RequestEvent event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(
        joined(rawValue(TrackingEventType::request), enumText(event) + QStringLiteral("_success")), parameters);
}

void AppTracker::logAction(ActionEvent event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(joined(rawValue(TrackingEventType::action), rawValue(event).toString()), parameters);
}

void AppTracker::setUserProperty(const QString& propertyName, const QString& propertyValue)
{
    m_analytics->setUserProperty(propertyValue, propertyName);
}

} // namespace quillmar
