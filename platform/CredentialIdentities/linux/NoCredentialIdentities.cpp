#include "platform/CredentialIdentities/linux/NoCredentialIdentities.h"

#include "base/QMLogger.h"

namespace quillmar::platform {

bool NoCredentialIdentities::isEnabled()
{
    // The question comes before every save and removal; once is enough to explain the silence.
    if (!m_logged) {
        m_logged = true;
        QMLogger::autofill().info(
            u"Credential identities: this desktop has no system AutoFill store; vault items are not offered there");
    }
    return false;
}

} // namespace quillmar::platform
