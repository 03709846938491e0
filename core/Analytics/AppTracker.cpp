#include "core/Analytics/AppTracker.h"

#include "platform/UsageAnalytics/linux/DisabledUsageAnalytics.h"

namespace quillmar {

namespace {

// General events have no event type of their own.
const QString GeneralWord = QStringLiteral("general");

QString joined(const QString& firstWord, const QString& rest)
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
    m_analytics->logEvent(joined(GeneralWord, caseName(event) + QStringLiteral("_error")), parameters);
}

void AppTracker::logGeneralEvent(AppEvents event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(joined(GeneralWord, rawValue(event)), parameters);
}

void AppTracker::logPageView(PageEvent event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(
        joined(rawValue(TrackingEventType::PageView), rawValue(event).toUpper() + QStringLiteral("PAGE")), parameters);
}

void AppTracker::logFailedRequest(RequestEvent event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(
        joined(rawValue(TrackingEventType::Request), caseName(event) + QStringLiteral("_failed")), parameters);
}

void AppTracker::logSuccessfulRequest(RequestEvent event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(
        joined(rawValue(TrackingEventType::Request), caseName(event) + QStringLiteral("_success")), parameters);
}

void AppTracker::logAction(ActionEvent event, const TrackingParameters& parameters)
{
    m_analytics->logEvent(joined(rawValue(TrackingEventType::Action), rawValue(event)), parameters);
}

void AppTracker::setUserProperty(const QString& propertyName, const QString& propertyValue)
{
    m_analytics->setUserProperty(propertyValue, propertyName);
}

} // namespace quillmar
