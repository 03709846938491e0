#pragma once

#include "platform/CredentialIdentities/CredentialIdentities.h"

namespace quillmar::platform {

// Linux desktops have no system-wide AutoFill store: this one is always disabled, says so in the log
// the first time it is asked, and drops whatever it is given.
class NoCredentialIdentities final : public CredentialIdentities {
public:
    bool isEnabled() override;
    void replace(const QList<CredentialIdentity>&) override { }
    void save(const QList<CredentialIdentity>&) override { }
    void remove(const QList<CredentialIdentity>&) override { }

private:
    bool m_logged = false;
};

} // namespace quillmar::platform
