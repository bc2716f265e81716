// A load on the simulated card with RT72SIM_VCD and RT72SIM_TRACE set: the
// VCD file, read and decoded by sigrok-cli's own SPI and SPI flash decoders,
// must show exactly the commands and data the file and the flash protocol
// call for; trace2vcd must make the same file from the trace.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "bit_file.h"
#include "run_program.h"

namespace {

constexpr std::size_t BlockBytes = 8192;
// Two blocks, the second short, so that its last page carries bytes of the
// first block behind the file's end.
constexpr std::size_t FileBytes = BlockBytes + 300;

// The path of a program on PATH, empty when there is none.
std::string FindProgram(const std::string& name)
{
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
        if (std::string candidate = folder + "/" + name; access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

class Capture : public testing::Test {
protected:
    void SetUp() override
    {
        File = BitFileOfSize(FileBytes);
        WriteFile(Folder + "/image.bit", File);
        Load = RunProgram({ProgramPath("ldrt72-sim"), Folder + "/image.bit", "300"},
                          {"RT72SIM_CARD=" + Folder + "/card.flash", "RT72SIM_VCD=" + Vcd, "RT72SIM_TRACE=" + Trace});
        ASSERT_EQ(Load.ExitStatus, 0) << Load.Output << Load.Errors;
    }

    void TearDown() override
    {
        if (!HasFailure())
            std::filesystem::remove_all(Folder);
    }

    // sigrok-cli on the VCD file with the given further arguments.
    ProgramRun Sigrok(std::vector<std::string> args)
    {
        std::string sigrok = FindProgram("sigrok-cli");
        if (sigrok.empty())
            return {};
        args.insert(args.begin(), {sigrok, "-I", "vcd", "-i", Vcd});
        return RunProgram(args);
    }

    // The 256 bytes the loader sends to the page at address: the file's, and
    // behind its end what the block before left in the never-cleared block
    // buffer (zeros behind the first block).
    std::string PageAsSent(std::size_t address) const
    {
        std::size_t block = address / BlockBytes * BlockBytes;
        std::size_t inBlock = std::min(BlockBytes, File.size() - block);
        std::string page;
        for (std::size_t at = address - block; page.size() < 256; ++at)
            page += at < inBlock ? File[block + at] : block > 0 ? File[block - BlockBytes + at] : '\0';
        return page;
    }

    std::string Folder = ScratchFolder();
    std::string Vcd = Folder + "/flash.vcd";
    std::string Trace = Folder + "/trace.txt";
    std::string File;
    ProgramRun Load;
};

#define SKIP_WITHOUT_SIGROK()                                                                                          \
    if (FindProgram("sigrok-cli").empty())                                                                             \
    GTEST_SKIP() << "sigrok-cli is not installed; scripts/setup.sh installs it (Debian package sigrok-cli) when run "  \
                    "as root"

std::string Hex(const std::string& bytes, const char* format)
{
    std::string text;
    for (unsigned char byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, format, byte);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

// What the decoders print for one command: the flash decoder's line, then
// the SPI decoder's bytes out of the flash and into it.
std::string Decoded(const std::string& command, const std::string& fromFlash, const std::string& toFlash)
{
    return "spiflash-1: " + command + "\nspi-1: " + Hex(fromFlash, "%02X") + "\nspi-1: " + Hex(toFlash, "%02X") + "\n";
}

// A status poll after an erase or page program: busy with the write enable
// latch set (03h), then done (00h). During the read the data line stays at
// the last bit of 05h.
std::string BusyThenReady()
{
    std::string poll = "Command: Read status register (RDSR)";
    return Decoded(poll, "\xFF\x03", "\x05\xFF") + Decoded(poll, std::string("\xFF\x00", 2), "\x05\xFF");
}

std::string WriteEnable() { return Decoded("Command: Write enable (WREN)", "\xFF", "\x06"); }

TEST_F(Capture, SigrokDecodesTheSignatureReadEraseAndEveryPageOfTheFile)
{
    SKIP_WITHOUT_SIGROK();
    ProgramRun decode = Sigrok({"-P", "spi:clk=clk:mosi=mosi:miso=miso:cs=cs_n:cs_polarity=active-low:cpol=0:cpha=0,spiflash",
                                "-A", "spi=mosi-transfer:miso-transfer:warnings,spiflash=commands:warnings"});

    // The signature 10h after three dummy bytes sent low; the decoder knows
    // no part by that number.
    std::string expected = Decoded("Release from deep powerdown / Read electronic ID (RDP/RES): Device = Adesto Unknown",
                                   "\xFF\xFF\xFF\xFF\x10", std::string("\xAB\0\0\0\0", 5));
    expected += WriteEnable() + Decoded("Command: Chip erase (CE2)", "\xFF", "\xC7") + BusyThenReady();
    for (std::size_t address = 0; address < File.size(); address += 256) {
        char command[64];
        std::snprintf(command, sizeof command, "Page program (addr 0x%06zx, 256 bytes): ", address);
        std::string page = PageAsSent(address);
        std::string sent = std::string(1, '\x02') + char(address >> 16) + char(address >> 8) + char(address) + page;
        expected += WriteEnable() + Decoded(command + Hex(page, "%02x"), std::string(260, '\xFF'), sent) +
                    BusyThenReady();
    }
    EXPECT_EQ(decode.Errors, "");
    EXPECT_EQ(decode.ExitStatus, 0);
    EXPECT_TRUE(decode.Output == expected) << "sigrok-cli decoded otherwise; the VCD file is in " << Vcd << "\n"
                                           << decode.Output.substr(0, 4000);
}

// One time step of 1 us per port access: as many samples at 1 MHz as the
// trace has lines.
TEST_F(Capture, SigrokReadsOneMicrosecondSampleOfTheFourLinesPerPortAccess)
{
    SKIP_WITHOUT_SIGROK();
    std::string trace = ReadFile(Trace);
    std::size_t accesses = static_cast<std::size_t>(std::count(trace.begin(), trace.end(), '\n'));
    ProgramRun show = Sigrok({"--show"});
    EXPECT_EQ(show.Output, "Samplerate: 1000000\nChannels: 4\n- cs_n: logic\n- clk: logic\n- mosi: logic\n"
                           "- miso: logic\nLogic unitsize: 1\nLogic sample count: " +
                               std::to_string(accesses) + "\n");
    EXPECT_EQ(show.ExitStatus, 0);
}

TEST_F(Capture, Trace2vcdMakesTheSameFileFromTheTrace)
{
    ProgramRun convert = RunProgram({ProgramPath("trace2vcd"), Trace, Folder + "/converted.vcd"});
    EXPECT_EQ(convert.Output, "");
    EXPECT_EQ(convert.Errors, "");
    EXPECT_EQ(convert.ExitStatus, 0);
    EXPECT_TRUE(ReadFile(Folder + "/converted.vcd") == ReadFile(Vcd));
}

// trace2vcd ends with exit status 2 and one line when it cannot make the
// waveform of the traced run.
TEST_F(Capture, Trace2vcdRefusesWhatIsNoTraceOfTheRun)
{
    std::string converted = Folder + "/converted.vcd";
    // A line of another kind, one cut short, an empty one.
    const char* badLines[] = {"X8 0303 00", "W16 0300 07", ""};
    for (std::size_t i = 0; i < std::size(badLines); ++i)
        WriteFile(Folder + "/bad" + std::to_string(i) + ".txt", std::string("W8 0303 FF\n") + badLines[i] + "\n");
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Env;
        std::string Errors;
    };
    const Case cases[] = {
        {{}, {},
         "usage: trace2vcd TRACE VCD\n"
         "Writes the flash lines of the run that left the port trace TRACE (RT72SIM_TRACE)\n"
         "into the Value Change Dump VCD, as RT72SIM_VCD would have in that run. The other\n"
         "RT72SIM_ settings must be those of the run; RT72SIM_CARD is not touched.\n"},
        {{Folder + "/missing.txt", converted}, {}, "trace2vcd: " + Folder + "/missing.txt: cannot open\n"},
        {{Folder + "/bad0.txt", converted}, {}, "trace2vcd: " + Folder + "/bad0.txt line 2 is no port access: \"X8 0303 00\"\n"},
        {{Folder + "/bad1.txt", converted}, {}, "trace2vcd: " + Folder + "/bad1.txt line 2 is no port access: \"W16 0300 07\"\n"},
        {{Folder + "/bad2.txt", converted}, {}, "trace2vcd: " + Folder + "/bad2.txt line 2 is no port access: \"\"\n"},
        // Another signature: the card differs at the signature's last bit, the
        // eighth read of the run (access 144).
        {{Trace, converted}, {"RT72SIM_SIGNATURE=11"},
         "trace2vcd: " + Trace + " line 144: the trace read 00 from port 0304, the card gives 01; give trace2vcd the "
                                 "RT72SIM_ settings of the traced run\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Args;
        args.insert(args.begin(), ProgramPath("trace2vcd"));
        ProgramRun run = RunProgram(args, c.Env);
        EXPECT_EQ(run.Errors, c.Errors);
        EXPECT_EQ(run.Output, "");
        EXPECT_EQ(run.ExitStatus, 2) << c.Errors;
    }
}

} // namespace
