#pragma once

// The lengths a run can be set to: the scroll bar's range, the command
// line's and the exam link's limits, which the room page shares.

#include "link_rules.h"

namespace countdown {

inline constexpr int minMinutes = link_rules::message::minMinutes;
inline constexpr int maxMinutes = link_rules::message::maxMinutes;

}  // namespace countdown
