#pragma once

namespace quillmar::TimeInterval {

// Named intervals in seconds. A month is thirty days.
inline constexpr double tenSeconds = 10;
inline constexpr double fiveMinutes = 300;
inline constexpr double oneHour = 3600;
inline constexpr double oneDay = oneHour * 24;
inline constexpr double oneWeek = oneDay * 7;
inline constexpr double twoWeeks = oneWeek * 2;
inline constexpr double oneMonth = oneDay * 30;

} // namespace quillmar::TimeInterval
