#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The names of broadcasts on the encrypted port. Nothing sends `keyStatus`.
enum class BroadcastCommand { userStatus, credentialsUpdated, keyStatus };

template <>
inline constexpr auto enumTable<BroadcastCommand> = makeEnumTable<BroadcastCommand, QStringView>(u"BroadcastCommand",
    {
        { BroadcastCommand::userStatus, u"user-status", u"user-status" },
        { BroadcastCommand::credentialsUpdated, u"credentials-updated", u"credentials-updated" },
        { BroadcastCommand::keyStatus, u"key-status", u"key-status" },
    });

} // namespace quillmar
