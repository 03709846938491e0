#pragma once

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class NotificationCenter;

// "browser-state": {"data": {"active": Boolean}} is posted as "browserActive" (an active browser
// counts as the user's activity for the walk-away lock); nothing is answered.
class LegacyBrowserStateHandler final : public LegacyWebSocketRequestHandler {
public:
    explicit LegacyBrowserStateHandler(NotificationCenter& notifications);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    NotificationCenter& m_notifications;
};

} // namespace quillmar
