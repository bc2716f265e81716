/*
 * Builds the value from left to right, making room for each digit with a four-bit shift.
 */
#include "hex_word.h"

bool ParseHexWord(std::string_view text, std::uint16_t& value, bool& exceedsWord)
{
    constexpr std::string_view Digits = "0123456789ABCDEF";
    bool valid = true;
    value = 0;
    exceedsWord = false;
    for (char c : text) {
        if (valid) {
            // A non-zero top digit is about to be shifted out.
            if (value & 0xF000)
                exceedsWord = true;
            // For 10300 the value is 1030h before the last digit, so the flag is set and the shift
            // leaves 0300h.
            value = static_cast<std::uint16_t>(value << 4);
        }
        char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        std::size_t digit = Digits.find(upper);
        if (digit == std::string_view::npos)
            valid = false;
        else
            value = static_cast<std::uint16_t>(value + digit);
    }
    return valid;
}
