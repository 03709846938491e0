#include "app/Composition/PendingService.h"

#include "base/QMLogger.h"

namespace quillmar {

PendingService::PendingService(QString key)
    : m_key(std::move(key))
{
    QMLogger::generic().info(u"%{public}@: not available in this build", { m_key });
}

void PendingService::didRemoveFob(const std::shared_ptr<Fob>&) { }

void PendingService::deleteLock(const std::shared_ptr<Lock>&) { }

QCoro::Task<> PendingService::addKey(std::shared_ptr<QuillmarGo>)
{
    co_return;
}

void PendingService::deleteKey(const std::shared_ptr<QuillmarGo>&) { }

} // namespace quillmar
