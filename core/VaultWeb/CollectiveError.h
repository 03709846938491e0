#pragma once

#include "base/EnumTable.h"
#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The group-sharing codes of the web service; every case is shown under "Group Error".
enum class CollectiveErrorCode {
    invalidCollective,
    userAssociatedWithDifferentCollective,
    invalidActionLastAdmin,
    adminUserRoleUpdateError,
    unauthorizedPermission,
    userAlreadyInCollective,
    userNotMappedToGroup,
};

template <>
inline constexpr auto enumTable<CollectiveErrorCode> = makeEnumTable<CollectiveErrorCode, int>(u"CollectiveErrorCode",
    {
        { CollectiveErrorCode::invalidCollective, -50, u"Invalid Collective" },
        { CollectiveErrorCode::userAssociatedWithDifferentCollective, -51,
            u"User Associated with Different Collective" },
        { CollectiveErrorCode::invalidActionLastAdmin, -52, u"Invalid Action Last Admin" },
        { CollectiveErrorCode::adminUserRoleUpdateError, -53, u"Admin User Role Update Error" },
        { CollectiveErrorCode::unauthorizedPermission, -54, u"Unauthorized Permission" },
        { CollectiveErrorCode::userAlreadyInCollective, -55, u"User Already in Collective" },
        { CollectiveErrorCode::userNotMappedToGroup, -502, u"A user(s) you tried to share has not been approved" },
    });

class CollectiveError : public StatusCodeError<CollectiveError, CollectiveErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"Group Error";
};

} // namespace quillmar
