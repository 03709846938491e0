#pragma once

#include <tuple>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/GCMObject.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/SetupError.h"
#include "core/VaultWeb/VaultRequests.h"

// Bodies of the recovery-code requests: POST to "/api/recovery/…", no credential, one attempt. The
// service keeps the KEK sealed under the recovery key and hands it back with the vault key.
namespace quillmar {

struct GetRecoveryCodeLoginRequest {
    static constexpr QStringView path = u"recovery/get-recovery-key";
    using Response = GetVaultKeyResponse;
    using Error = SetupError;

    LoginId loginId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &GetRecoveryCodeLoginRequest::loginId } };
    }
};

// Asked by the account pane only to learn whether a code exists.
struct GetRecoveryCodeSessionRequest {
    static constexpr QStringView path = u"recovery/get-recovery-key";
    using Response = GetVaultKeyResponse;
    using Error = SetupError;

    UserId userId;
    VaultSessionId token;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetRecoveryCodeSessionRequest::userId },
            json::Field { u"token", &GetRecoveryCodeSessionRequest::token } };
    }
};

struct CreateRecoveryCodeRequest {
    static constexpr QStringView path = u"recovery/create-recovery-key";
    using Response = APIResponse;
    using Error = SetupError;

    LoginId loginId;
    // Sealed under the recovery key, with "extraAuthenticatedData" present and empty.
    GCMObject<KeyEncryptionKey> kek;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &CreateRecoveryCodeRequest::loginId },
            json::Field { u"kek", &CreateRecoveryCodeRequest::kek } };
    }
};

struct DeleteRecoveryCodeLoginRequest {
    static constexpr QStringView path = u"recovery/delete-recovery-key";
    using Response = APIResponse;
    using Error = SetupError;

    LoginId loginId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &DeleteRecoveryCodeLoginRequest::loginId } };
    }
};

} // namespace quillmar
