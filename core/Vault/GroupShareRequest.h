#pragma once

#include <tuple>

#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/CollectiveId.h"

namespace quillmar {

// A member was added to a sharing group; the user may now share existing items with that member.
// A request is the pair of group and member: the texts that come with it are not compared.
struct GroupShareRequest {
    CollectiveId groupId;
    UserId userId;
    QString email;
    QString groupName;

    // "<member id>-<group id>", all lower case.
    QString id() const;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"groupId", &GroupShareRequest::groupId },
            json::Field { u"userId", &GroupShareRequest::userId }, json::Field { u"email", &GroupShareRequest::email },
            json::Field { u"groupName", &GroupShareRequest::groupName } };
    }

    friend bool operator==(const GroupShareRequest& a, const GroupShareRequest& b)
    {
        return a.groupId == b.groupId && a.userId == b.userId;
    }
};

} // namespace quillmar
