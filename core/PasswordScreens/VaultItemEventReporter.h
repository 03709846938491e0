#pragma once

#include <memory>

#include "core/Vault/VaultItemEventLogger.h"

namespace quillmar {

class NetworkingClient;
class VaultSessionRequesting;

// Sends what an item reports to the web service's event log under the user's vault session, without
// holding up the change that caused it; a failed report is only logged.
class VaultItemEventReporter : public VaultItemEventLogger {
public:
    VaultItemEventReporter(std::shared_ptr<VaultSessionRequesting> session, std::shared_ptr<NetworkingClient> client);

    void otpAuthCreated(const UserId& userId, const QString& website) override;

private:
    std::shared_ptr<VaultSessionRequesting> m_session;
    std::shared_ptr<NetworkingClient> m_client;
};

} // namespace quillmar
