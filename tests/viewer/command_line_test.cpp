// The viewer's command line, run as a process: what it writes for each
// argument, its exit status, and the ports it touches.

#include <filesystem>

#include "viewer_test_support.h"

namespace {

const std::string Usage =
    "\r\nUsage: RT72VIEW PPP\r\n\r\nWhere PPP is the hexadecimal RT75 base address\r\n\r\nFunction: Testing RT72 card\r\n";
const std::string Undecipherable = "\r\n\aUndecipherable RT75 address \r\n\r\n";
const std::string OutOfRange = "\r\n\aOut of range RT75 address \r\n\r\n";

struct Rejection {
    std::vector<std::string> Arguments;
    const std::string* Output;
};

const Rejection Rejections[] = {
    {{}, &Usage},
    {{"FF"}, &OutOfRange},
    {{"0"}, &OutOfRange},
    {{"3F9"}, &OutOfRange},
    {{""}, &OutOfRange},
    // Digits past FFFFh are refused, not cut to their last four.
    {{"10300"}, &OutOfRange},
    {{"FFFFF"}, &OutOfRange},
    {{"0x300"}, &Undecipherable},
    {{"300h"}, &Undecipherable},
    {{"$300"}, &Undecipherable},
    {{"3G0"}, &Undecipherable},
    // A stray character counts before the size of the value.
    {{"10300G"}, &Undecipherable},
    {{"3G0", "300"}, &Undecipherable},
};

class RejectedArgument : public ViewerCard, public testing::WithParamInterface<std::tuple<const char*, Rejection>> {};

// Both builds check before any port: the real one would otherwise ask the
// kernel for ports and say so.
TEST_P(RejectedArgument, WritesItsTextAndTouchesNoPort)
{
    auto [program, rejection] = GetParam();
    std::vector<std::string> args = {ProgramPath(program)};
    args.insert(args.end(), rejection.Arguments.begin(), rejection.Arguments.end());
    ProgramRun run = RunProgram(args, Settings());
    EXPECT_EQ(run.Output, *rejection.Output);
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_FALSE(std::filesystem::exists(Trace)) << "the simulated card was powered up";
}

INSTANTIATE_TEST_SUITE_P(Both, RejectedArgument,
                         testing::Combine(testing::Values("rt72view", "rt72view-sim"), testing::ValuesIn(Rejections)));

struct Acceptance {
    std::vector<std::string> Arguments;
    std::uint16_t Base;
};

class AcceptedArgument : public ViewerCard, public testing::WithParamInterface<Acceptance> {};

// End of input counts as a key typed before the display starts: the counters
// are set up, the header is written, and no count line follows.
TEST_P(AcceptedArgument, SetsUpTheCountersThenStopsAtTheWaitingKey)
{
    std::vector<std::string> args = {ProgramPath("rt72view-sim")};
    args.insert(args.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    std::vector<std::string> env = Settings();
    env.push_back("TERM=dumb");
    ProgramRun run = RunProgram(args, env);
    EXPECT_EQ(run.Output, AnsiClear + Header);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(ReadFile(Trace), SetUpTrace(GetParam().Base));
}

INSTANTIATE_TEST_SUITE_P(Ports, AcceptedArgument,
                         testing::Values(Acceptance{{"100"}, 0x100}, Acceptance{{"3F8"}, 0x3F8},
                                         Acceptance{{"3f8"}, 0x3F8}, Acceptance{{"0000300"}, 0x300},
                                         Acceptance{{"300", "XYZ"}, 0x300}));

struct Terminal {
    const char* Name;
    const char* Term;
    std::string Clear;
    std::string CursorToRow3;
};

class TerminalType : public ViewerCard, public testing::WithParamInterface<Terminal> {};

// The sequences come from the terminal's entry; ANSI stands in for an entry
// that lacks them and for a terminal without one. The padding of an entry
// (vt100's $<50>) is never written as text.
TEST_P(TerminalType, GivesTheSequencesOfItsEntry)
{
    MakeCard();
    std::vector<std::string> env = Settings("7FFFFFFF,0,0,0,0,0,0,0");
    env.push_back(std::string("TERM=") + GetParam().Term);
    // Input ends after a second: a key then waits, after some refreshes.
    ProgramRun run = RunProgram({"/bin/sh", "-c", "sleep 1 | \"$0\" 300", ProgramPath("rt72view-sim")}, env);
    EXPECT_EQ(run.ExitStatus, 0);
    std::string firstLine = GetParam().Clear + Header + GetParam().CursorToRow3 + "0      2147483647        ";
    EXPECT_EQ(run.Output.substr(0, firstLine.size()), firstLine);
}

INSTANTIATE_TEST_SUITE_P(Entries, TerminalType,
                         testing::Values(Terminal{"vt52", "vt52", "\x1bH\x1bJ", "\x1bY\x22\x20"},
                                         Terminal{"vt100", "vt100", "\x1b[H\x1b[J", "\x1b[3;1H"},
                                         Terminal{"dumb", "dumb", AnsiClear, "\x1b[3;1H"},
                                         Terminal{"unknown", "no-such-terminal", AnsiClear, "\x1b[3;1H"}),
                         [](const auto& entry) { return std::string(entry.param.Name); });

// The real build as an unprivileged user: the kernel refuses the ports, and
// the viewer says which ones in one line, before it has written anything else.
// At 3F8h, where no loader test locks the card's port.
TEST(RealPorts, RefusedPortsEndTheViewer)
{
    std::optional<std::vector<std::string>> view = UnprivilegedPrefix();
    if (!view)
        GTEST_SKIP() << "running as root without a way to drop the right to the ports (setpriv)";
    view->insert(view->end(), {ProgramPath("rt72view"), "3F8"});
    ProgramRun run = RunProgram(*view);
    const std::string start = "Can't get access to I/O ports 3F8h to 3FFh: ";
    EXPECT_EQ(run.Output.substr(0, start.size()), start);
    EXPECT_EQ(run.Output.find("\r\n"), run.Output.size() - 2) << run.Output;
    EXPECT_EQ(run.ExitStatus, 2);
}

// A malformed RT72SIM_COUNTS stops the simulated card before the viewer shows anything.
class BadCounts : public ViewerCard, public testing::WithParamInterface<const char*> {};

TEST_P(BadCounts, EndTheSimulatedCard)
{
    MakeCard();
    ProgramRun run = RunProgram({ProgramPath("rt72view-sim"), "300"}, Settings(GetParam()));
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(run.Errors, std::string("rt72sim: RT72SIM_COUNTS must be eight hex values of up to 8 digits, "
                                      "comma-separated, channel 0 first, not \"") + GetParam() + "\"\n");
    EXPECT_EQ(run.ExitStatus, 2);
}

INSTANTIATE_TEST_SUITE_P(Settings, BadCounts,
                         testing::Values("1,2,3,4,5,6,7", "1,2,3,4,5,6,7,8,9", "1,2,3,4,5,6,7,8,", "1,2,3,4,5,6,7,123456789",
                                         "1,2,3,4,5,6,7,G", "1,2,3,,5,6,7,8", "1,2,3,4,5,6,7,-8", "0x1,2,3,4,5,6,7,8"));

} // namespace
