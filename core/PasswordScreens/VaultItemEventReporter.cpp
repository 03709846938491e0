#include "core/PasswordScreens/VaultItemEventReporter.h"

#include "base/QMLogger.h"
#include "core/Analytics/QMEventLogger.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

VaultItemEventReporter::VaultItemEventReporter(
    std::shared_ptr<VaultSessionRequesting> session, std::shared_ptr<NetworkingClient> client)
    : m_session(std::move(session))
    , m_client(std::move(client))
{
}

void VaultItemEventReporter::otpAuthCreated(const UserId& userId, const QString& website)
{
    if (!m_session || !m_client) {
        return;
    }
    runDetached(QMEventLogger::logEvent(QMEventLogger::Event::otp_auth_created, userId, m_session, m_client, website),
        QMLogger::vault(), QStringLiteral("reporting a one-time password"));
}

} // namespace quillmar
