#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The continue button beside a field: clickable, greyed, or busy (a spinner in the chevron's place).
enum class ContinuousInputButtonState { enabled, disabled, loading };

template <>
inline constexpr auto enumTable<ContinuousInputButtonState> = makeEnumTable<ContinuousInputButtonState, int>(
    u"ContinuousInputButtonState",
    { { ContinuousInputButtonState::enabled, 0, u"enabled" }, { ContinuousInputButtonState::disabled, 1, u"disabled" },
        { ContinuousInputButtonState::loading, 2, u"loading" } });

} // namespace quillmar
