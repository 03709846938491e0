#pragma once

#include "core/Account/LoginResponse.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultUser.h"

// Believable sample records for screen previews and tests, built without a server. Stored fixtures
// (returned by reference) are made once on first use and shared; none is ever sent or stored.
namespace quillmar::preview {

// "07CC9AF9-66EA-46F2-9840-6D7E9ACD5A92", kept in lower case.
const UserId& userId();
// A sample address and name, a fresh login id and `userId()`.
const LoginResponse& loginResponse();
// Another address and name, with fresh login and user ids.
const LoginResponse& loginResponse2();

// Entries of a vault item's user list, one per sharing role.
namespace vaultUser {
// `userId()` owning the item.
const VaultUser& owner();
// `userId()` allowed only to use the item; same address and name as `owner()`.
const VaultUser& shared();
// Someone else owning an item shared with `userId()`: "Password Owner" at the owner's address.
const VaultUser& sharedOwner();
const VaultUser& user();
const VaultUser& viewer();
const VaultUser& editor();
const VaultUser& admin();
} // namespace vaultUser

} // namespace quillmar::preview
