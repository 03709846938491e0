#pragma once

#include <tuple>

#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// A person the account has shared with before, as the service lists them; every key is required.
// Only ever read from the service.
struct Friend {
    UserId userId;
    QString email;
    QString name;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &Friend::userId }, json::Field { u"email", &Friend::email },
            json::Field { u"name", &Friend::name } };
    }
};

} // namespace quillmar
