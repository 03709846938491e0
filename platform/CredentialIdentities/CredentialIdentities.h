#pragma once

#include <QList>

#include "platform/CredentialIdentities/CredentialIdentity.h"

namespace quillmar::platform {

// The desktop's store of AutoFill credential identities, which offers the vault's sites and passkeys
// to other programs' sign-in forms. Writes are handed over and not awaited: the store reports no
// outcome, and a caller asks `isEnabled()` before it builds what it would write.
class CredentialIdentities {
public:
    virtual ~CredentialIdentities() = default;

    // Whether the user lets this product fill sign-in forms through the store; writes to a disabled
    // store are pointless.
    virtual bool isEnabled() = 0;

    // Puts `identities` in place of everything this product stored before.
    virtual void replace(const QList<CredentialIdentity>& identities) = 0;
    // Adds `identities` to those stored.
    virtual void save(const QList<CredentialIdentity>& identities) = 0;
    // Removes `identities`.
    virtual void remove(const QList<CredentialIdentity>& identities) = 0;
};

} // namespace quillmar::platform
