#include "app/Composition/PendingService.h"

#include "base/QMLogger.h"

namespace quillmar {

PendingService::PendingService(QString key)
    : m_key(std::move(key))
{
    QMLogger::generic().info(u"%{public}@: not available in this build", { m_key });
}

} // namespace quillmar
