#pragma once

#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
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

    static GroupShareRequest fromJson(const QJsonObject& object);

    friend bool operator==(const GroupShareRequest& a, const GroupShareRequest& b)
    {
        return a.groupId == b.groupId && a.userId == b.userId;
    }
};

} // namespace quillmar

