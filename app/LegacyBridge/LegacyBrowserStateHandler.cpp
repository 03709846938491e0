#include "app/LegacyBridge/LegacyBrowserStateHandler.h"

#include "app/LegacyBridge/LegacyRequestFields.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

LegacyBrowserStateHandler::LegacyBrowserStateHandler(NotificationCenter& notifications)
    : m_notifications(notifications)
{
}

QCoro::Task<LegacyMessages> LegacyBrowserStateHandler::handle(QByteArray data)
{
    const bool active = LegacyRequestFields::boolField(LegacyRequestFields::dataObject(data), QStringLiteral("active"));
    auto box = std::make_unique<QObject>();
    box->setProperty(AppNotifications::browserActiveValueProperty, active);
    m_notifications.postOwned(AppNotifications::browserActive.toString(), std::move(box));
    co_return LegacyMessages {};
}

} // namespace quillmar
