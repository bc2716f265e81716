#pragma once

#include <cstdint>
#include <string_view>

// Hexadecimal text (digits 0-9, A-F, a-f, no sign, prefix or suffix) to a
// 16-bit value. The result is false when any character is not a hex digit;
// empty text gives true and 0. The value keeps only the last four digits, as
// 16-bit shifts lose the bits above; exceedsWord tells when the digits' full
// value is above FFFFh, for the stricter form that refuses such text instead
// of letting 10300 stand for 300h.
bool ParseHexWord(std::string_view text, std::uint16_t& value, bool& exceedsWord);
