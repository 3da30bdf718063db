#pragma once

// The lengths a run can be set to: the scroll bar's range, the command
// line's and the exam link's limits.

namespace countdown {

inline constexpr int minMinutes = 1;
inline constexpr int maxMinutes = 180;

}  // namespace countdown
