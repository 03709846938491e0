#include "app/Shell/InstanceRequestHandler.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/KeyAuth/TurnOffQuillmarIntent.h"
#include "app/KeyAuth/TurnOnQuillmarIntent.h"
#include "app/Shell/ShellKeys.h"
#include "base/QMLogger.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"

namespace quillmar {

InstanceRequestHandler::InstanceRequestHandler(Services services, std::function<void()> showMainWindow)
    : m_services(std::move(services))
    , m_showMainWindow(std::move(showMainWindow))
{
}

std::shared_ptr<KeyAuthPeripheralManagerProtocol> InstanceRequestHandler::runningPeripheral() const
{
    return m_services.keyAuthPeripheral ? m_services.keyAuthPeripheral() : nullptr;
}

QString InstanceRequestHandler::handle(const QString& request) const
{
    if (request == InstanceRequests::turnOff) {
        return TurnOffQuillmarIntent::perform(*m_services.flags, runningPeripheral().get());
    }
    if (request == InstanceRequests::show || request == InstanceRequests::turnOn) {
        if (m_showMainWindow) {
            m_showMainWindow();
        }
        if (request == InstanceRequests::turnOn) {
            NotificationCenter& center = m_services.center ? *m_services.center : NotificationCenter::defaultCenter();
            TurnOnQuillmarIntent::perform(*m_services.flags, runningPeripheral().get(), center);
        }
        return {};
    }
    QMLogger::generic().error(u"Unknown request of another start: %{public}@", { request.left(64) });
    return {};
}

} // namespace quillmar
