/*
 * Checks the two hex conversions against tables of cases: text into a 16-bit word through
 * ParseHexWord, and a number into console digits through WriteHex, whose output CaptureOutput
 * collects for the comparison.
 */
#include <gtest/gtest.h>

#include "capture_output.h"
#include "hex_word.h"
#include "output.h"

namespace {

struct HexCase {
    const char* Text;
    bool Valid;
    std::uint16_t Value; // checked only when valid
    // True when the whole number is above FFFFh, as for 10000; like Value, compared only when
    // Valid.
    bool ExceedsWord;
};

class ParseHexWordTest : public testing::TestWithParam<HexCase> {};

TEST_P(ParseHexWordTest, GivesFlagValueAndWhetherItFitsInAWord)
{
    const HexCase& c = GetParam();
    // No row expects BEEFh, so a call that returns true without storing a value fails the test.
    std::uint16_t value = 0xBEEF;
    bool exceeds = true;
    EXPECT_EQ(ParseHexWord(c.Text, value, exceeds), c.Valid) << c.Text;
    if (c.Valid) {
        EXPECT_EQ(value, c.Value) << c.Text;
        EXPECT_EQ(exceeds, c.ExceedsWord) << c.Text;
    }
}

// Size is judged by value, not by text length: 0000300 has seven digits and still fits.
// 1234567890G is refused although its bad character comes only after more digits than a word
// holds.
INSTANTIATE_TEST_SUITE_P(Texts, ParseHexWordTest,
                         testing::Values(HexCase{"", true, 0x000, false}, HexCase{"3f0", true, 0x3F0, false},
                                         HexCase{"3F0", true, 0x3F0, false}, HexCase{"aBcD", true, 0xABCD, false},
                                         HexCase{"FFFF", true, 0xFFFF, false},
                                         HexCase{"0000300", true, 0x300, false},
                                         // Only the last four digits stay in the value; the
                                         // stricter form refuses such text.
                                         HexCase{"10300", true, 0x0300, true}, HexCase{"10000", true, 0x0000, true},
                                         HexCase{"FFFFF", true, 0xFFFF, true},
                                         HexCase{"3G0", false, 0, false}, HexCase{"0x300", false, 0, false},
                                         HexCase{"300h", false, 0, false}, HexCase{"$300", false, 0, false},
                                         HexCase{"-1", false, 0, false}, HexCase{"30 0", false, 0, false},
                                         HexCase{"1234567890G", false, 0, false}));

TEST(WriteHex, WritesTheLowDigitsMostSignificantFirst)
{
    // Digits is the exact width: FFh in three digits is padded to 0FF, 1000h in three loses its
    // top digit and gives 000, and a width of 0 writes nothing.
    struct {
        std::uint32_t Value;
        int Digits;
        const char* Expected;
    } cases[] = {{0x3F0, 3, "3F0"}, {0xFF, 3, "0FF"},      {0x1000, 3, "000"}, {0x1000, 4, "1000"},
                 {0x0A, 2, "0A"},   {0x10, 2, "10"},       {0xABC, 0, ""},     {0xDEADBEEF, 8, "DEADBEEF"},
                 {0x5, 1, "5"},     {0x12345678, 5, "45678"}};
    // A failing row is named with its value in decimal, so 3F0h in three digits shows as 1008/3.
    for (const auto& c : cases)
        EXPECT_EQ(CaptureOutput([&] { WriteHex(c.Value, c.Digits); }), c.Expected) << c.Value << "/" << c.Digits;
}

} // namespace
