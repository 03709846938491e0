#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The label a field asks for on its return key; kept for the callers' configurations only.
enum class ReturnKeyType {
    standard,
    go,
    google,
    join,
    next,
    route,
    search,
    send,
    yahoo,
    done,
    emergencyCall,
    continueKey
};

template <>
inline constexpr auto enumTable<ReturnKeyType> = makeEnumTable<ReturnKeyType, int>(u"ReturnKeyType",
    { { ReturnKeyType::standard, 0 }, { ReturnKeyType::go, 1 }, { ReturnKeyType::google, 2 },
        { ReturnKeyType::join, 3 }, { ReturnKeyType::next, 4 }, { ReturnKeyType::route, 5 },
        { ReturnKeyType::search, 6 }, { ReturnKeyType::send, 7 }, { ReturnKeyType::yahoo, 8 },
        { ReturnKeyType::done, 9 }, { ReturnKeyType::emergencyCall, 10 }, { ReturnKeyType::continueKey, 11 } });

} // namespace quillmar
