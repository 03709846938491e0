#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "core/Account/LoginResponse.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Passkeys/AutofillData.h"
#include "core/Vault/CredWeb.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {
class Fob;
class Lock;
class QuillmarGo;
class User;
class UserStore;
class VaultObject;
} // namespace quillmar

// Believable sample records for screen previews and tests, built without a server. Stored fixtures
// (returned by reference) are made once on first use and shared; computed ones are made anew at every
// call, so their random parts differ. None is ever sent or stored.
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

// --- locks and keys (stored: every user built here shares these objects)

// A lock that always counts as connected, named for a sample laptop, with fresh ids and a random
// serial number; no central.
const std::shared_ptr<Lock>& connectedLock();
// A lock that always counts as connected, then a plain one; fixed serial numbers, no central.
const QList<std::shared_ptr<Lock>>& locks();
// Two plain locks of a second account.
const QList<std::shared_ptr<Lock>>& locks2();
// Phone keys of `userId()`, each with a random serial number, key and peripheral id.
const std::shared_ptr<QuillmarGo>& key1();
const std::shared_ptr<QuillmarGo>& key2();
// Fobs of `loginResponse2()`'s user, firmware 731, each with a random serial number, key and
// peripheral id.
const std::shared_ptr<Fob>& fob1();
const std::shared_ptr<Fob>& fob2();

// --- accounts (computed)

// The account of `loginResponse()`: serial "12:34:56:78:90:AB", a new 32-byte device key, `locks()`,
// and the phone keys `key1()` (set to connected) and `key2()`.
std::shared_ptr<User> user();
// `user()`, then the account of `loginResponse2()`: serial "AB:CD:EF:00:11:22", a new device key,
// `locks2()`, and the fobs `fob1()` (at 55 % and charging, seen in one advertisement at -55 dBm) and
// `fob2()`.
QList<std::shared_ptr<User>> users();
// A store over its own in-memory keychain, holding `users()`.
std::unique_ptr<UserStore> userStore();

// --- form captures and web usages

// "initialUsername" (one field), "unclassifiedInputsData" (five) and "allUsernames" (two).
AutofillData autofillData();
// Only "allUsernames" (three fields).
AutofillData autofillData2();
// A sample shop's address, its login page and `autofillData()`.
const CredWeb& credWeb();
// The product's name as address, a sample site to open and `autofillData2()`.
const CredWeb& credWeb2();

// --- vault items (computed)

// One item of `userId()`: `credWeb()`, `credWeb2()` and a one-time-code usage with a fresh secret; a
// note, and updated-at and created-at dates.
std::shared_ptr<VaultObject> vaultObject();
// The sample items of ":/preview/DecryptedVaultObjects.json" (or of `path`), in the file's order,
// each held by the account of `user()` with the right to use it. Empty when the file is missing,
// unreadable, or not a JSON list of objects.
QList<std::shared_ptr<VaultObject>> vaultObjects();
QList<std::shared_ptr<VaultObject>> vaultObjects(const QString& path);
// 33 items of `userId()`: 32 on random "https://www.<8 letters or digits>.com" sites with random
// dates, counts and usage histories (every 8th a favourite), then a fixed one using `credWeb()`.
QList<std::shared_ptr<VaultObject>> randomVaultObjects(RandomSource& random = SecureRandom::shared());

} // namespace quillmar::preview
