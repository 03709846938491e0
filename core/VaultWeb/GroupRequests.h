#pragma once

#include <tuple>

#include <QList>

#include "core/VaultWeb/CollectiveError.h"
#include "core/VaultWeb/Friend.h"
#include "core/Crypto/SharePackage.h"
#include "core/Foundation/APICredential.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/APIError.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/NetworkPath.h"
#include "core/Networking/SetupError.h"
#include "core/Vault/Collective.h"
#include "core/Vault/CollectiveId.h"
#include "core/VaultWeb/RawVaultObject.h"

// Bodies of the account pane's and the sharing screens' group requests: POST to "/api/" and its path
// with the basic credential. The account pane's and the lists of groups and of people are sent with
// `sendRecord` (up to three attempts); the sharing screens' other group requests (`GroupRecord`) go
// out once with `send`, since a repeated share after a lost answer would reach the service twice.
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
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
    static constexpr APICredential credential = APICredential::basic;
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
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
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
    static constexpr APICredential credential = APICredential::basic;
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

struct GetAllUsersInCollectiveResponse {
    QList<Collective::User> users;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"users", &GetAllUsersInCollectiveResponse::users } };
    }
};

struct GetAllUsersInCollectiveRequest {
    static constexpr QStringView path = u"group/users";
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
    static constexpr APICredential credential = APICredential::basic;
    using Response = GetAllUsersInCollectiveResponse;
    using Error = CollectiveError;

    UserId userId;
    VaultSessionId token;
    CollectiveId groupId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetAllUsersInCollectiveRequest::userId },
            json::Field { u"token", &GetAllUsersInCollectiveRequest::token },
            json::Field { u"groupId", &GetAllUsersInCollectiveRequest::groupId } };
    }
};

struct InitiateVaultShareToNewGroupUserResponse {
    QList<RawVaultObject> vaultObjects;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"vaultObjects", &InitiateVaultShareToNewGroupUserResponse::vaultObjects } };
    }
};

struct InitiateVaultShareToNewGroupUserRequest {
    static constexpr QStringView path = u"initiate-vault-share-to-new-group-user";
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::items;
    static constexpr APICredential credential = APICredential::basic;
    using Response = InitiateVaultShareToNewGroupUserResponse;
    using Error = CollectiveError;

    VaultSessionId token;
    UserId userId;
    CollectiveId groupId;
    UserId recipientId;
    bool willShare = false;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &InitiateVaultShareToNewGroupUserRequest::token },
            json::Field { u"userId", &InitiateVaultShareToNewGroupUserRequest::userId },
            json::Field { u"groupId", &InitiateVaultShareToNewGroupUserRequest::groupId },
            json::Field { u"recipientId", &InitiateVaultShareToNewGroupUserRequest::recipientId },
            json::Field { u"willShare", &InitiateVaultShareToNewGroupUserRequest::willShare } };
    }
};

} // namespace quillmar
