#include "platform/FaviconService/FaviconServiceFactory.h"

#include <unistd.h>

#include <QDBusConnection>

#include "base/QMLogger.h"
#include "platform/FaviconService/linux/DBusFaviconService.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"

namespace quillmar::platform {

QStringList trustedIconServicePrograms()
{
    QStringList programs { QStringLiteral(QUILLMAR_PICTOLOAD_INSTALLED) };
#ifdef QUILLMAR_PICTOLOAD_BUILT
    programs.append(QStringLiteral(QUILLMAR_PICTOLOAD_BUILT));
#endif
    return programs;
}

std::shared_ptr<FaviconService> makeFaviconService(QStringList trustedPrograms)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QMLogger::generic().notice(u"Website icons: no session bus, letter icons only");
        return nullptr;
    }
    QMLogger::generic().info(u"Website icons: the icon service on the session bus");
    return std::make_shared<DBusFaviconService>(
        bus, std::make_shared<DBusPeerIdentities>(bus), IpcTrust(::getuid(), std::move(trustedPrograms)));
}

} // namespace quillmar::platform
