#include "platform/SingleInstance/SingleInstanceFactory.h"

#include <QDBusConnection>
#include <QLoggingCategory>

#include "platform/SingleInstance/linux/DBusSingleInstance.h"

Q_LOGGING_CATEGORY(lcSingleInstanceFactory, "com.quillmar.quillmarGo.SingleInstance")

namespace quillmar::platform {

std::unique_ptr<SingleInstance> makeSingleInstance(const QDBusConnection& bus)
{
    qCInfo(lcSingleInstanceFactory, "Single instance: the name %s on the session bus%s",
        qUtf8Printable(DBusSingleInstance::ServiceName.toString()), bus.isConnected() ? "" : " (not connected)");
    return std::make_unique<DBusSingleInstance>(bus);
}

} // namespace quillmar::platform
