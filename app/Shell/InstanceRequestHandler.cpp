#include "app/Shell/InstanceRequestHandler.h"

#include "app/Shell/ShellKeys.h"
#include "app/KeyAuth/TurnOffQuillmarIntent.h"
#include "app/KeyAuth/TurnOnQuillmarIntent.h"
#include "base/QMLogger.h"

namespace quillmar {

InstanceRequestHandler::InstanceRequestHandler(AppIntentServices services, std::function<void()> showMainWindow)
    : m_services(std::move(services))
    , m_showMainWindow(std::move(showMainWindow))
{
}

QString InstanceRequestHandler::handle(const QString& request) const
{
    if (request == InstanceRequests::turnOff) {
        return TurnOffQuillmarIntent(m_services).perform();
    }
    if (request == InstanceRequests::show || request == InstanceRequests::turnOn) {
        if (m_showMainWindow) {
            m_showMainWindow();
        }
        if (request == InstanceRequests::turnOn) {
            TurnOnQuillmarIntent(m_services).perform();
        }
        return {};
    }
    QMLogger::generic().error(u"Unknown request of another start: %{public}@", { request.left(64) });
    return {};
}

} // namespace quillmar
