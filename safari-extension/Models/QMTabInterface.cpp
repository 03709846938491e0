#include "safari-extension/Models/QMTabInterface.h"

#include "safari-extension/Models/QMTabManager.h"

namespace quillmar::safari {

void QMTabHandler::send(const std::optional<QJsonValue>& message)
{
    if (m_manager) {
        m_manager->queueMessage(message, m_tabId);
    }
}

} // namespace quillmar::safari
