/*
 * Decodes UTF-8 into code points in one pass and gives up with none at the first malformed
 * sequence, so a caller never sees a partial text.
 */
#include "utf8.h"

#include <array>

namespace countdown {

std::optional<std::u32string> utf8Codes(std::string_view text)
{
    std::u32string codes;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        // The shift leaves the lead byte's payload: 0x1f for two bytes, 0x0f for three, 0x07 for
        // four.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3f);
        }
        static constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
        // Indexed by length: the two bytes C0 80 decode to 0, below 0x80, and are refused as
        // overlong.
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return std::nullopt;
        codes.push_back(code);
        i += length;
    }
    return codes;
}

}  // namespace countdown
