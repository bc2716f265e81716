// What the viewer shows, read from the cells and the cursor of the virtual
// screen, with the counts of the simulated card in this process.

#include "console.h"
#include "viewer.h"
#include "virtual_screen.h"
#include "viewer_test_support.h"

namespace {

std::string Row(int row) { return std::string(&ScreenCells[row][1], ScreenColumns); }

// The screen as it must be: the given rows, every other one blank.
void ExpectScreen(const std::vector<std::pair<int, std::string>>& rows)
{
    for (int row = 1; row <= ScreenRows; ++row) {
        std::string expected;
        for (const auto& [number, text] : rows)
            if (number == row)
                expected = text;
        expected.resize(ScreenColumns, ' ');
        EXPECT_EQ(Row(row), expected) << "row " << row;
    }
}

class Display : public ViewerCard {};

// Columns 8 to 17 hold the count under "Count"; an eleventh character takes
// column 18 and pushes the eight blanks to columns 19 to 26.
TEST_F(Display, ShowsTheHeaderAndOneLinePerChannel)
{
    MakeCard();
    PowerUp("7FFFFFFF,80000000,FFFFFFFF,00000000,3B9ACA00,C4653600,0001E240,FFFFFF85");
    OpenConsole();
    ShowHeader();
    EXPECT_EQ(CursorColumn, 1);
    EXPECT_EQ(CursorRow, 2);
    ShowCounters();
    ExpectScreen({{1, "Counter     Count     "},
                  {3, "0      2147483647        "},
                  {5, "1      -2147483648        "},
                  {7, "2              -1        "},
                  {9, "3               0        "},
                  {11, "4      1000000000        "},
                  {13, "5      -1000000000        "},
                  {15, "6          123456        "},
                  {17, "7            -123        "}});
    // After the last character written, and no bell.
    EXPECT_EQ(CursorColumn, 26);
    EXPECT_EQ(CursorRow, 17);
    EXPECT_EQ(BellCount, 0);
}

// A refresh writes each line over the last one in full.
TEST_F(Display, LeavesNothingOfALongerCount)
{
    MakeCard();
    OpenConsole();
    PowerUp("80000000,80000000,80000000,80000000,80000000,80000000,80000000,80000000");
    ShowCounters();
    PowerUp("1,2,3,4,5,6,7,8");
    ShowCounters();
    std::vector<std::pair<int, std::string>> rows;
    for (int channel = 0; channel < 8; ++channel)
        rows.emplace_back(2 * channel + 3, std::to_string(channel) + std::string(15, ' ') + std::to_string(channel + 1) + "        ");
    ExpectScreen(rows);
}

// A card whose flash holds no bitstream runs no design: every register reads
// FFFFh, so every channel shows -1.
TEST_F(Display, ShowsMinusOneWithoutADesign)
{
    MakeCard(false);
    PowerUp("1,2,3,4,5,6,7,8");
    OpenConsole();
    ShowCounters();
    std::vector<std::pair<int, std::string>> rows;
    for (int channel = 0; channel < 8; ++channel)
        rows.emplace_back(2 * channel + 3, std::to_string(channel) + "              -1        ");
    ExpectScreen(rows);
}

// The screen the layout tests read: CR and LF move the cursor, the bottom
// row scrolls up, and BEL is counted, not shown.
TEST(VirtualScreen, ScrollsAtTheBottomAndCountsTheBell)
{
    OpenConsole();
    WriteConsoleText("top");
    MoveCursor(1, 25);
    WriteConsoleText("a\r\nb\a");
    EXPECT_EQ(Row(1), std::string(ScreenColumns, ' '));
    EXPECT_EQ(Row(24), "a" + std::string(ScreenColumns - 1, ' '));
    EXPECT_EQ(Row(25), "b" + std::string(ScreenColumns - 1, ' '));
    EXPECT_EQ(CursorColumn, 2);
    EXPECT_EQ(CursorRow, 25);
    EXPECT_EQ(BellCount, 1);
}

struct KeyTiming {
    int KeyTests;
    int Refreshes;
};

class MainSequence : public ViewerCard, public testing::WithParamInterface<KeyTiming> {};

// A pause after the set-up, then the key test before every refresh, the first
// one included, and a pause after each refresh; the key ends it with 0.
TEST_P(MainSequence, TestsForAKeyBeforeEachRefresh)
{
    MakeCard();
    UseSettings("10,11,12,13,14,15,16,17");
    KeyTestsBeforeKey = GetParam().KeyTests;
    char program[] = "rt72view-sim", port[] = "300";
    char* argv[] = {program, port, nullptr};
    EXPECT_EQ(ViewerMain(2, argv), 0);
    EXPECT_EQ(MillisecondsWaited, 100 * (1 + GetParam().Refreshes));
    std::vector<std::pair<int, std::string>> rows = {{1, "Counter     Count     "}};
    for (int channel = 0; channel < 8 && GetParam().Refreshes > 0; ++channel)
        rows.emplace_back(2 * channel + 3, std::to_string(channel) + std::string(14, ' ') + std::to_string(16 + channel) + "        ");
    ExpectScreen(rows);
    EXPECT_EQ(CursorRow, GetParam().Refreshes > 0 ? 17 : 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, MainSequence, testing::Values(KeyTiming{0, 0}, KeyTiming{3, 3}));

} // namespace
