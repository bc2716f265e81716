// Any text through ParseHexWord, in both its forms: the flag, the value of
// the last four digits, and whether the whole value exceeds FFFFh.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hex_word.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool valid = true;
    bool wide = false;
    std::uint32_t low = 0;
    bool seenNonZero = false;
    std::size_t significant = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) {
            valid = false;
            continue;
        }
        low = (low << 4 | static_cast<std::uint32_t>(digit)) & 0xFFFF;
        seenNonZero = seenNonZero || digit != 0;
        if (seenNonZero)
            ++significant;
    }
    wide = significant > 4;

    std::uint16_t value = 0;
    bool exceeds = false;
    bool flag = ParseHexWord(text, value, exceeds);
    if (flag != valid || (valid && (value != low || exceeds != wide)))
        std::abort();
    return 0;
}
