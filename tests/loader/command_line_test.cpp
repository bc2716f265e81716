// The loader's argument checks: exact text, exit status 2, and no port
// touched, for the simulated card and for the real program alike.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "bit_file.h"
#include "loader_test_support.h"

namespace {

const std::string Usage = "\r\n"
                          " LDRT72 - Writes config data to RT72 EEPROM\r\n"
                          "\r\n"
                          " USAGE - LDRT72 file port \r\n"
                          " Where file is a FPGA configuration file\r\n"
                          " and port is a 16 bit hex port address\r\n"
                          "\r\n";
const std::string CantOpen = "Can't open configuration file\r\n";

struct RefusedArguments {
    const char* Name;
    std::vector<std::string> Arguments; // "IMAGE" stands for a good BIT file
    std::string Output;
};

void PrintTo(const RefusedArguments& c, std::ostream* out) { *out << c.Name; }

class Refused : public LoaderRun, public testing::WithParamInterface<RefusedArguments> {
protected:
    std::vector<std::string> CommandLine(const std::string& program)
    {
        std::vector<std::string> args = {ProgramPath(program)};
        for (const auto& a : GetParam().Arguments)
            args.push_back(a == "IMAGE" ? Image : a == "FOLDER" ? Folder : a == "FIFO" ? Folder + "/fifo" : a);
        return args;
    }
};

TEST_P(Refused, BeforeAnyPortIsTouched)
{
    WriteFile(Image, BitFileOfSize(300));
    ASSERT_EQ(mkfifo((Folder + "/fifo").c_str(), 0600), 0);
    ProgramRun run = RunProgram(CommandLine("ldrt72-sim"), {"RT72SIM_CARD=" + Card, "RT72SIM_TRACE=" + Trace});
    EXPECT_EQ(run.Output, GetParam().Output);
    EXPECT_EQ(run.ExitStatus, 2);
    // The card was never powered up: no trace, no card file.
    bool untouched = !std::filesystem::exists(Trace) && !std::filesystem::exists(Card);
    ASSERT_TRUE(untouched);

    // Only a command line that the simulated card shows to be refused before
    // the ports goes to the real program.
    ProgramRun real = RunProgram(CommandLine("ldrt72"));
    EXPECT_EQ(real.Output, GetParam().Output);
    EXPECT_EQ(real.ExitStatus, 2);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Refused,
    testing::Values(
        RefusedArguments{"NoParameters", {}, Usage}, RefusedArguments{"OneParameter", {"IMAGE"}, Usage},
        RefusedArguments{"MissingFileAndBadPort", {"no-such.bit", "3G0"}, CantOpen},
        RefusedArguments{"EmptyFileName", {"", "300"}, CantOpen},
        RefusedArguments{"FolderForAFile", {"FOLDER", "300"}, CantOpen},
        // A FIFO with no writer would block the open, and a device is no file to load.
        RefusedArguments{"FifoForAFile", {"FIFO", "300"}, CantOpen},
        RefusedArguments{"DeviceForAFile", {"/dev/zero", "300"}, CantOpen},
        RefusedArguments{"BelowTheRange", {"IMAGE", "FF"}, "\r\n0FF is an invalid RT72 port address\r\n"},
        RefusedArguments{"Zero", {"IMAGE", "0"}, "\r\n000 is an invalid RT72 port address\r\n"},
        RefusedArguments{"EmptyPortIsZero", {"IMAGE", ""}, "\r\n000 is an invalid RT72 port address\r\n"},
        RefusedArguments{"AboveTheRange", {"IMAGE", "3F1"}, "\r\n3F1 is an invalid RT72 port address\r\n"},
        RefusedArguments{"FourDigits", {"IMAGE", "1000"}, "\r\n1000 is an invalid RT72 port address\r\n"},
        RefusedArguments{"FourDigitsLowerCase", {"IMAGE", "abcd"}, "\r\nABCD is an invalid RT72 port address\r\n"},
        // More than four digits would alias onto a card's port: refused as typed.
        RefusedArguments{"FiveDigitsAliasing300", {"IMAGE", "10300"}, "\r\n10300 is an invalid RT72 port address\r\n"},
        RefusedArguments{"FiveDigits", {"IMAGE", "fffff"}, "\r\nfffff is an invalid RT72 port address\r\n"},
        RefusedArguments{"CPrefix", {"IMAGE", "0x300"}, "\r\n0x300 is not a hexadecimal RT72 port address\r\n"},
        RefusedArguments{"Suffix", {"IMAGE", "300h"}, "\r\n300h is not a hexadecimal RT72 port address\r\n"},
        RefusedArguments{"DollarPrefix", {"IMAGE", "$300"}, "\r\n$300 is not a hexadecimal RT72 port address\r\n"},
        RefusedArguments{"NotADigit", {"IMAGE", "3G0"}, "\r\n3G0 is not a hexadecimal RT72 port address\r\n"},
        RefusedArguments{"Blank", {"IMAGE", " 300"}, "\r\n 300 is not a hexadecimal RT72 port address\r\n"}),
    [](const testing::TestParamInfo<RefusedArguments>& param) { return std::string(param.param.Name); });

class Accepted : public LoaderRun, public testing::WithParamInterface<std::vector<std::string>> {};

// The card's base is set to the port given, so the loader finds it there.
TEST_P(Accepted, LoadsTheCardAtThatPort)
{
    const std::vector<std::string>& args = GetParam();
    std::uint16_t port = static_cast<std::uint16_t>(std::stoul(args[0], nullptr, 16));
    char portText[8];
    std::snprintf(portText, sizeof portText, "%X", port);
    WriteFile(Image, BitFileOfSize(300));
    std::vector<std::string> command = {ProgramPath("ldrt72-sim"), Image};
    command.insert(command.end(), args.begin(), args.end());
    ProgramRun run = RunProgram(command, {"RT72SIM_CARD=" + Card, "RT72SIM_TRACE=" + Trace,
                                          std::string("RT72SIM_PORT=") + portText, "RT72SIM_CONFIG_PROBES=0"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Output;
    char first[32];
    std::snprintf(first, sizeof first, "W16 %04X 0000\n", port);
    EXPECT_EQ(ReadFile(Trace).substr(0, 14), first);
}

INSTANTIATE_TEST_SUITE_P(Ports, Accepted,
                         testing::Values(std::vector<std::string>{"100"}, std::vector<std::string>{"3F0"},
                                         std::vector<std::string>{"3f0"}, std::vector<std::string>{"0000300"},
                                         std::vector<std::string>{"300", "XYZ", "more"}));

// The real program asks the kernel for its six ports; as an unprivileged user
// the kernel refuses, and the loader says so in one line.
TEST_F(LoaderRun, RealProgramReportsRefusedPorts)
{
    std::optional<std::vector<std::string>> command = UnprivilegedPrefix();
    if (!command)
        GTEST_SKIP() << "running as root without a way to drop the right to the ports (setpriv)";
    WriteFile(Image, BitFileOfSize(300));
    OpenToOthers();
    command->insert(command->end(), {ProgramPath("ldrt72"), Image, "300"});
    ProgramRun run = RunProgram(*command);
    EXPECT_EQ(run.ExitStatus, 2);
    const std::string prefix = "Can't get access to I/O ports 300h to 305h: ";
    EXPECT_EQ(run.Output.substr(0, prefix.size()), prefix) << run.Output;
    EXPECT_EQ(run.Output.find("\r\n"), run.Output.size() - 2) << "not one line: " << run.Output;
}

} // namespace
