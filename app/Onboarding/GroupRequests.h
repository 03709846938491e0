#pragma once

#include <tuple>

#include <QList>

#include "app/Onboarding/CollectiveError.h"
#include "app/Onboarding/Friend.h"
#include "core/Crypto/SharePackage.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/APIError.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/SetupError.h"
#include "core/Vault/Collective.h"
#include "core/Vault/CollectiveId.h"

// Bodies of the account pane's and the sharing screens' group requests. Each is sent as a request
// of its own (`sendRecord`): POST to "/api/" and its path, basic credential, up to three attempts.
namespace quillmar {

struct EnableGroupSharing {
    static constexpr QStringView path = u"enable-sharing";
    using Response = APIResponse;
    using Error = APIError;

    LoginId loginId;

    static constexpr auto fields() { return std::tuple { json::Field { u"loginId", &EnableGroupSharing::loginId } }; }
};

struct GetAllCollectiveResponse {
    QList<Collective> groups;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"groups", &GetAllCollectiveResponse::groups } };
    }
};

struct GetAllCollectiveRequest {
    static constexpr QStringView path = u"group/get-all";
    using Response = GetAllCollectiveResponse;
    using Error = APIError;

    UserId userId;
    VaultSessionId token;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetAllCollectiveRequest::userId },
            json::Field { u"token", &GetAllCollectiveRequest::token } };
    }
};

struct GetAllFriendsResponse {
    QList<Friend> friends;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"friends", &GetAllFriendsResponse::friends } };
    }
};

struct GetAllFriendsRequest {
    static constexpr QStringView path = u"friends/get-all";
    using Response = GetAllFriendsResponse;
    using Error = SetupError;

    UserId userId;
    VaultSessionId token;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetAllFriendsRequest::userId },
            json::Field { u"token", &GetAllFriendsRequest::token } };
    }
};

struct ShareVaultObjectToGroupRequest {
    static constexpr QStringView path = u"share-vault-object-to-group";
    using Response = APIResponse;
    using Error = CollectiveError;

    // The item's key wrapped for one recipient.
    struct ObjectKey {
        UserId userId;
        SharePackage objKey;

        static constexpr auto fields()
        {
            return std::tuple { json::Field { u"userId", &ObjectKey::userId },
                json::Field { u"objKey", &ObjectKey::objKey } };
        }
    };

    VaultSessionId token;
    UserId userId;
    CollectiveId groupId;
    VaultObjectId credId;
    QList<ObjectKey> users;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &ShareVaultObjectToGroupRequest::token },
            json::Field { u"userId", &ShareVaultObjectToGroupRequest::userId },
            json::Field { u"groupId", &ShareVaultObjectToGroupRequest::groupId },
            json::Field { u"credId", &ShareVaultObjectToGroupRequest::credId },
            json::Field { u"users", &ShareVaultObjectToGroupRequest::users } };
    }
};

} // namespace quillmar
