#include "app/ImportExport/ExistingCredential.h"

#include "core/Vault/VaultObject.h"

namespace quillmar {

ExistingCredential ExistingCredential::of(const std::shared_ptr<VaultObject>& item)
{
    ExistingCredential credential;
    credential.username = item->username();
    credential.password = item->password();
    for (const CredWeb& web : item->allCredWebs()) {
        credential.addresses.append(web.url());
        credential.addresses.append(web.navigateUrl());
    }
    credential.hasOTPAuth = item->OTPAuthURI().has_value();
    credential.item = item;
    return credential;
}

} // namespace quillmar
