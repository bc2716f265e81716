// The simulated card must be as strict as the real one: a loader that strays
// from the flash protocol has to fail against it. These tests drive its
// ports directly, including sequences the loader never makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base_port.h"
#include "flash.h"
#include "port_backend.h"
#include "run_program.h"
#include "simcard.h"

namespace {

// Cells 0 to FFFF, far fewer than a 24-bit address can name, so that tests can run past the end of
// the part.
constexpr std::uint32_t CardBytes = 65536;

// Runs the card inside the test process. PowerUp comes first in each test, then OpenFlashAccess
// where the flash is to answer; the helpers below then send single commands, and Cell looks at the
// result.
class SimulatedFlash : public testing::Test {
protected:
    std::string Folder = ScratchFolder();

    // Powers a fresh card up with the given settings beside a card file of
    // the given content (erased when empty).
    void PowerUp(const std::vector<std::pair<const char*, const char*>>& settings = {}, const std::string& content = {})
    {
        // Environment variables last for the whole process, so settings of an earlier test would
        // otherwise carry over.
        ClearCardSettings();
        std::string card = Folder + "/card.flash";
        // With empty content nothing is written, and a card file left by an earlier PowerUp of the
        // same test stays.
        if (!content.empty())
            WriteFile(card, content);
        setenv("RT72SIM_CARD", card.c_str(), 1);
        setenv("RT72SIM_FLASH_BYTES", std::to_string(CardBytes).c_str(), 1);
        // Applied last, so a test can also replace the defaults set above.
        for (const auto& [name, value] : settings)
            setenv(name, value, 1);
        BasePort = 0x300;
        // Grants ports 300 to 305 only; the last test relies on 2FF and 306 staying outside.
        OpenPorts(BasePort, 6);
    }

    static void OpenFlashAccess()
    {
        // This has to be a single 16-bit write; the same sequence begun with a byte write leaves
        // the flash closed.
        OutWord(0x300, RT72_FLASH_ACCESS_WORD);
        OutByte(0x301, 0xFF);
        OutByte(0x300, 0x00);
        OutByte(0x302, 0x00);
    }

    // As Frame uses them, offset 3 is the select line, low during a command, 4 carries the data
    // bit and 5 is the clock.
    static void Line(int offset, bool high) { OutByte(static_cast<std::uint16_t>(0x300 + offset), high ? 0xFF : 0x00); }

    // One command frame: the bytes, then `extraBits` further zero bits.
    static void Frame(const std::vector<std::uint8_t>& bytes, int extraBits = 0)
    {
        // Select goes high first and falls only once the clock is low, so that each frame starts
        // as a new command whatever state the lines were left in.
        Line(3, true);
        Line(5, false);
        Line(3, false);
        // The data line is set before the clock rises, because the flash takes the bit on that
        // edge.
        auto bit = [](bool level) {
            Line(4, level);
            Line(5, true);
            Line(5, false);
        };
        for (std::uint8_t byte : bytes)
            for (int b = 7; b >= 0; --b)
                bit((byte >> b) & 1);
        // Eight extra bits add a whole zero byte; one to seven make the command end inside a byte.
        for (int i = 0; i < extraBits; ++i)
            bit(false);
        // Raising select ends the command, and only then does a program or an erase take effect.
        Line(3, true);
    }

    // Sends command 02 and the address, high byte first: 10020 goes out as 01 00 20. It sets no
    // write enable, so the caller has to do that before each call.
    static void Program(std::uint32_t address, const std::vector<std::uint8_t>& data, int extraBits = 0)
    {
        std::vector<std::uint8_t> frame = {0x02, std::uint8_t(address >> 16), std::uint8_t(address >> 8),
                                           std::uint8_t(address)};
        frame.insert(frame.end(), data.begin(), data.end());
        Frame(frame, extraBits);
    }

    // Looks into the model's memory directly, so it works even while the flash is busy or closed
    // to the ports.
    static std::uint8_t Cell(std::uint32_t address) { return SimFlashCells()[address]; }
};

TEST_F(SimulatedFlash, AnswersNothingBeforeThePreparationWrites)
{
    PowerUp();
    EXPECT_EQ(InByte(0x304), 0xFF);
    EXPECT_EQ(ReadSignature(), 0xFF);
    WriteEnable();
    Program(0, {0x00});
    // Not even a write enable and a program in the right order reach the flash while access is
    // closed.
    EXPECT_EQ(Cell(0), 0xFF);

    // Byte writes in place of the 16-bit access word do not open it either.
    OutByte(0x300, RT72_FLASH_ACCESS_WORD & 0xFF);
    OutByte(0x301, 0xFF);
    OutByte(0x300, 0x00);
    OutByte(0x302, 0x00);
    EXPECT_EQ(ReadSignature(), 0xFF);

    OpenFlashAccess();
    EXPECT_EQ(ReadSignature(), 0x10);
    StartConfiguration();
    EXPECT_EQ(InByte(0x304), 0xFF) << "the release ends flash access";
}

TEST_F(SimulatedFlash, ProgramsOnlyAfterWriteEnableAndOnlyClearsBits)
{
    // With no busy polls each command is finished at once, and the next may follow without
    // waiting.
    PowerUp({{"RT72SIM_BUSY_POLLS", "0"}});
    OpenFlashAccess();
    Program(0x100, {0x0F});
    EXPECT_EQ(Cell(0x100), 0xFF) << "no write enable";

    WriteEnable();
    Program(0x100, {0xAA, 0xF0});
    WriteEnable();
    // The cells keep the AND of old and new: AA & 55 is 00, and F0 & FF stays F0.
    Program(0x100, {0x55, 0xFF});
    EXPECT_EQ(Cell(0x100), 0x00) << "NOR cells: 1 bits turn to 0, never back";
    EXPECT_EQ(Cell(0x101), 0xF0);

    Program(0x102, {0x00});
    EXPECT_EQ(Cell(0x102), 0xFF) << "the latch drops after each program";
}

TEST_F(SimulatedFlash, WrapsInsideThePageAndAtTheEndOfThePart)
{
    PowerUp({{"RT72SIM_BUSY_POLLS", "0"}});
    OpenFlashAccess();
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 32; ++i)
        data.push_back(static_cast<std::uint8_t>(i));
    WriteEnable();
    // From 1F0 only 16 of the 32 bytes fit before the page ends at 1FF; bytes 16 to 31 go to 100
    // to 10F.
    Program(0x1F0, data);
    EXPECT_EQ(Cell(0x1F0), 0);
    EXPECT_EQ(Cell(0x1FF), 15);
    EXPECT_EQ(Cell(0x100), 16) << "the address wraps to the page start";
    EXPECT_EQ(Cell(0x10F), 31);
    // Byte 16 would have landed here if the address had run on into the next page.
    EXPECT_EQ(Cell(0x200), 0xFF);

    WriteEnable();
    Program(CardBytes + 0x20, {0x12});
    EXPECT_EQ(Cell(0x20), 0x12) << "addresses wrap at the part's size";
}

TEST_F(SimulatedFlash, IgnoresCommandsThatEndInsideAByte)
{
    // The card starts filled with 5A, so both a program to 00 and an erase to FF would show.
    PowerUp({{"RT72SIM_BUSY_POLLS", "0"}}, std::string(CardBytes, '\x5A'));
    OpenFlashAccess();
    Frame({0x06}, 8);
    Frame({0xC7});
    EXPECT_EQ(Cell(0x10), 0x5A) << "a write enable of two bytes sets no latch";
    WriteEnable();
    // 40 bits of command, address and data plus 3 more make 43, which is no whole number of bytes.
    Program(0x10, {0x00}, 3);
    EXPECT_EQ(Cell(0x10), 0x5A);
    Frame({0xC7}, 1);
    EXPECT_EQ(Cell(0x10), 0x5A) << "bulk erase with a ninth bit";
    // No new write enable is sent: the erase works with the latch set before the two ignored
    // commands.
    Frame({0xC7});
    EXPECT_EQ(Cell(0x10), 0xFF) << "the latch outlives the commands that were ignored";
}

TEST_F(SimulatedFlash, StaysBusyForTheSetPollsAndIgnoresCommandsMeanwhile)
{
    PowerUp({{"RT72SIM_BUSY_POLLS", "2"}}, std::string(CardBytes, '\x5A'));
    OpenFlashAccess();
    WriteEnable();
    // Bit 1 of the status is the latch and bit 0 the busy flag.
    EXPECT_EQ(ReadStatus(), 0x02) << "write enable latch";
    Frame({0xC7});
    EXPECT_EQ(Cell(0), 0xFF);
    // Ignored as well: the last status below reads 00, so no latch was set here.
    WriteEnable();
    Program(0, {0x00}); // the part is busy: ignored
    // Each status read uses up one of the two busy polls, so the third finds the part ready.
    EXPECT_EQ(ReadStatus() & 1, 1);
    EXPECT_EQ(ReadStatus() & 1, 1);
    EXPECT_EQ(ReadStatus(), 0x00);
    EXPECT_EQ(Cell(0), 0xFF);
}

TEST_F(SimulatedFlash, ReadsBackWhatItHolds)
{
    std::string content(CardBytes, '\0');
    // Neighbouring bytes differ, so a wrong address shows: the last two cells hold F7 and FC, and
    // cell 0 holds 01.
    for (std::uint32_t i = 0; i < CardBytes; ++i)
        content[i] = static_cast<char>(i * 5 + 1);
    PowerUp({}, content);
    OpenFlashAccess();
    // Read Data from the last two bytes on, running over the end to address 0.
    Line(3, true);
    Line(5, false);
    Line(3, false);
    std::vector<std::uint8_t> command = {0x03, 0x00, 0xFF, 0xFE};
    for (std::uint8_t byte : command)
        for (int b = 7; b >= 0; --b) {
            Line(4, (byte >> b) & 1);
            Line(5, true);
            Line(5, false);
        }
    std::string read;
    for (int i = 0; i < 3; ++i) {
        std::uint8_t byte = 0;
        for (int b = 7; b >= 0; --b) {
            // The first bit is on the line as soon as the command's last clock has fallen, so each
            // bit is read before the pulse that brings the next one. The highest bit comes first.
            byte = static_cast<std::uint8_t>(byte | (InByte(0x304) & 1) << b);
            Line(5, true);
            Line(5, false);
        }
        read += static_cast<char>(byte);
    }
    Line(3, true);
    EXPECT_EQ(read, content.substr(CardBytes - 2) + content.substr(0, 1));
}

TEST_F(SimulatedFlash, DesignRunsOnlyFromAFlashWithABitstream)
{
    std::string bitstream(CardBytes, '\xFF');
    // The sync word lies well inside the flash, so the card has to search for it and not just look
    // at the start.
    bitstream.replace(1000, 4, "\xAA\x99\x55\x66");
    PowerUp({{"RT72SIM_CONFIG_PROBES", "2"}}, bitstream);
    EXPECT_TRUE(ProbeConfigured()) << "as found: the flash holds a design";
    OpenFlashAccess();
    EXPECT_FALSE(ProbeConfigured()) << "held while the PC has the flash";
    StartConfiguration();
    // With the setting 2 the first two probes after the release are false and the third is true.
    EXPECT_FALSE(ProbeConfigured());
    EXPECT_FALSE(ProbeConfigured());
    EXPECT_TRUE(ProbeConfigured());

    // No false answers are asked for, so only the missing sync word can keep the design from
    // running.
    PowerUp({{"RT72SIM_CONFIG_PROBES", "0"}}, std::string(CardBytes, '\x00'));
    EXPECT_FALSE(ProbeConfigured());
    OpenFlashAccess();
    StartConfiguration();
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(ProbeConfigured());
}

TEST_F(SimulatedFlash, AbortsOnAPortTheProgramDidNotAskFor)
{
    PowerUp();
    // EXPECT_DEATH runs the access in a child process and matches its error output, so the test
    // itself goes on.
    EXPECT_DEATH(OutByte(0x306, 0), "port 0306 accessed without permission");
    // Port 305 is granted, but a 16-bit access there also covers 306, which is not.
    EXPECT_DEATH(InWord(0x305), "port 0305 accessed without permission");
    EXPECT_DEATH(InByte(0x2FF), "port 02FF accessed without permission");
}

} // namespace
