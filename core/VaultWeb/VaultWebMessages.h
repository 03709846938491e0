#pragma once

#include <optional>
#include <tuple>

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/AnswerShape.h"
#include "core/Networking/NetworkPath.h"
#include "core/Networking/SetupError.h"
#include "core/Vault/VaultUser.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "core/VaultWeb/VaultNetworkPaths.h"

// Bodies and answers of the vault's session and download exchanges. Every field is required both
// ways; the session id travels as "token".
namespace quillmar {

// The challenge that opening the session signs.
struct RegisterVaultSessionResponse {
    QByteArray challenge;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"challenge", &RegisterVaultSessionResponse::challenge } };
    }
};

struct RegisterVaultSessionRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::registerVaultSession);
    using Response = RegisterVaultSessionResponse;
    using Error = SetupError;

    UserId userId;
    LockId lockId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &RegisterVaultSessionRequest::userId },
            json::Field { u"lockId", &RegisterVaultSessionRequest::lockId } };
    }
};

// The opened session, whose id every later request of the session sends back as its "token".
struct OpenVaultSessionResponse {
    VaultSessionId token;

    static constexpr auto fields() { return std::tuple { json::Field { u"token", &OpenVaultSessionResponse::token } }; }
};

struct OpenVaultSessionRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::openVaultSession);
    using Response = OpenVaultSessionResponse;
    using Error = SetupError;

    UserId userId;
    LockId lockId;
    QByteArray signedChallenge;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &OpenVaultSessionRequest::userId },
            json::Field { u"lockId", &OpenVaultSessionRequest::lockId },
            json::Field { u"signedChallenge", &OpenVaultSessionRequest::signedChallenge } };
    }
};

// A download. An item that cannot be read is logged and left out, so one bad item never hides the
// rest of the vault; a missing "vaultData" fails the whole answer.
struct GetVaultResponse {
    QList<RawVaultObject> vaultData;
    // The ids of the elements left out whose "credId" still read: those items are in the vault, only
    // unreadable here, and must not be taken for items the service no longer has.
    QList<VaultObjectId> undecodedIds;

    // More elements than this that cannot be read fail the whole answer (each is logged): as many as
    // the largest vault has items.
    static constexpr qsizetype MostUndecodableElements = 100'000;

    static GetVaultResponse fromJson(const QJsonObject& object);
    // The answer read straight from its text (see `VaultDownloadReader`), or nothing for the tree.
    static std::optional<GetVaultResponse> fromAnswerText(const QByteArray& answer, const AnswerShape& shape);
    // One element of "vaultData" taken into `response`: the item, or its id when only that reads.
    static void appendElement(GetVaultResponse& response, const QJsonValue& element);
};

struct GetAllVaultRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::getAllVaultObject);
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::vaultDownload;
    using Response = GetVaultResponse;
    using Error = SetupError;

    UserId userId;
    VaultSessionId token;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetAllVaultRequest::userId },
            json::Field { u"token", &GetAllVaultRequest::token } };
    }
};

struct GetVaultObjectRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::getVaultObject);
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::vaultDownload;
    using Response = GetVaultResponse;
    using Error = SetupError;

    UserId userId;
    VaultSessionId token;
    QList<VaultObjectId> credIds;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetVaultObjectRequest::userId },
            json::Field { u"token", &GetVaultObjectRequest::token },
            json::Field { u"credIds", &GetVaultObjectRequest::credIds } };
    }
};

struct GetVaultObjectUsersResponse {
    QList<VaultUser> users;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"users", &GetVaultObjectUsersResponse::users } };
    }
};

struct GetVaultObjectUsersRequest {
    static constexpr QStringView path = rawValue(VaultNetworkPaths::getVaultObjectUsers);
    static constexpr qint64 answerSizeLimit = AnswerSizeLimit::list;
    using Response = GetVaultObjectUsersResponse;
    using Error = SetupError;

    UserId userId;
    VaultSessionId token;
    VaultObjectId credId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetVaultObjectUsersRequest::userId },
            json::Field { u"token", &GetVaultObjectUsersRequest::token },
            json::Field { u"credId", &GetVaultObjectUsersRequest::credId } };
    }
};

} // namespace quillmar
