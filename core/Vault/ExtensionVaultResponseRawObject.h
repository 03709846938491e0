#pragma once

#include <QJsonObject>

#include "core/Vault/DecryptedVaultRawObject.h"
#include "core/Vault/VaultPayloadRecord.h"

namespace quillmar {

// An item of a credential list as a browser extension receives it: the prepared payload rebuilt key by
// key, and whether using the item calls for Chime approval.
class ExtensionVaultResponseRawObject : public VaultPayloadRecord {
public:
    explicit ExtensionVaultResponseRawObject(QJsonObject dictionary = {});
    // The flag is the global setting or the payload's first Chime two-factor entry; nothing else of
    // the payload than its typed keys is carried over.
    ExtensionVaultResponseRawObject(bool isGlobalChimeMFAEnabled, const DecryptedVaultRawObject& vaultObject);

    bool isChimeMFAEnabled() const;
    void setChimeMFAEnabled(bool enabled);
};

} // namespace quillmar
