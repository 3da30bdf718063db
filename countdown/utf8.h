#pragma once

// The characters of a UTF-8 text, for the checks that count or refuse
// characters (the details' texts, the timetable's fields).

#include <optional>
#include <string>
#include <string_view>

namespace countdown {

// None where `text` is not well-formed UTF-8 (overlong forms and surrogates
// included).
std::optional<std::u32string> utf8Codes(std::string_view text);

}  // namespace countdown
