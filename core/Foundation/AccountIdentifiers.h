#pragma once

#include "core/Foundation/LowercaseUUID.h"
#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

// Tags of the identifiers the web service exchanges; the types themselves live with their subsystems.
class User;
class Lock;
class VaultSession;
class VaultObject;
struct LoginResponse;

using UserId = TypesafeWrapper<LowercaseUUID, User>;
using LockId = TypesafeWrapper<LowercaseUUID, Lock>;
using VaultSessionId = TypesafeWrapper<LowercaseUUID, VaultSession>;
using VaultObjectId = TypesafeWrapper<LowercaseUUID, VaultObject>;
using LoginId = TypesafeWrapper<LowercaseUUID, LoginResponse>;

} // namespace quillmar
