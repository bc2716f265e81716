// A sick card, a failing disk or console, a killed run, two programs on one
// card: each ends with its message and exit status, and no flash is lost.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bit_file.h"
#include "loader_test_support.h"

namespace {

const std::string GiveUp = "\r\nEEPROM still busy after 10000000 status polls - giving up\r\n";

// A flash busy for ever after the erase, or after the first page.
TEST_F(LoaderRun, GivesUpWhenAPageNeverEnds)
{
    std::string file = BitFileOfSize(300);
    WriteFile(Image, file);
    ProgramRun run = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"},
                                {"RT72SIM_CARD=" + Card, "RT72SIM_STUCK_AFTER=1"});
    EXPECT_EQ(run.Output, EraseLines + SizedHeader(file.size()) + "* " + GiveUp);
    EXPECT_EQ(run.ExitStatus, 2);
}

struct BadCellCase {
    const char* Name;
    std::size_t Offset;   // of the bad cell in the file
    bool Configured;
};

void PrintTo(const BadCellCase& c, std::ostream* out) { *out << c.Name; }

class BadCell : public LoaderRun, public testing::WithParamInterface<BadCellCase> {};

// A byte that does not erase: the design cannot come up from a bitstream it
// spoils, and the loader must not report success.
TEST_P(BadCell, FailsTheConfigurationWhereItSpoilsTheBitstream)
{
    const BadCellCase& c = GetParam();
    std::string file = BitFileOfSize(3000);
    file[c.Offset] = c.Configured ? '\0' : '\x5B';
    WriteFile(Image, file);
    char cell[16];
    std::snprintf(cell, sizeof cell, "%zX", c.Offset);
    ProgramRun run = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"},
                                {"RT72SIM_CARD=" + Card, std::string("RT72SIM_BAD_CELL=") + cell});
    EXPECT_EQ(run.Output, EraseLines + SizedHeader(file.size()) + Marks(file.size()) + Complete + (c.Configured ? Success : Failed));
    EXPECT_EQ(run.ExitStatus, c.Configured ? 0 : 2);
    EXPECT_EQ(Flash()[c.Offset], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cells, BadCell,
                         testing::Values(BadCellCase{"SpoilsTheData", 2000, false},
                                         BadCellCase{"HoldsWhatTheFileHasThere", 2000, true}),
                         [](const testing::TestParamInfo<BadCellCase>& param) { return std::string(param.param.Name); });

TEST_F(LoaderRun, ReportsAReadErrorInTheMiddleOfTheFile)
{
    std::string file = BitFileOfSize(5 * 8192);
    WriteFile(Image, file);
    ProgramRun run = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"},
                                {"RT72SIM_CARD=" + Card, std::string("LD_PRELOAD=") + RT72_FAILING_READ,
                                 "RT72TEST_READ_FAILS_AT=16384", "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(run.Output, EraseLines + SizedHeader(file.size()) + "* * Runtime error 005 at file read.\r\n");
    EXPECT_EQ(run.ExitStatus, 5);
}

TEST_F(LoaderRun, ReportsAConsoleThatFailsOnStandardError)
{
    WriteFile(Image, BitFileOfSize(300));
    ProgramRun full = RunProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", ProgramPath("ldrt72-sim"), Image, "300"},
                                 {"RT72SIM_CARD=" + Card});
    EXPECT_EQ(full.ExitStatus, 28);
    EXPECT_EQ(full.Errors, "Runtime error 028 at console write.\r\n");

    // A pipe whose reader is gone: EPIPE, not death by SIGPIPE.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    StartedProgram loader = StartProgram({ProgramPath("ldrt72-sim"), Image, "300"}, {"RT72SIM_CARD=" + Card}, ends[1]);
    close(ends[1]);
    int status = 0;
    waitpid(loader.Pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 32);
}

// Slow pages, so that a test can step in while the loader writes.
std::vector<std::string> SlowCard(const std::string& card) { return {"RT72SIM_CARD=" + card, "RT72SIM_BUSY_POLLS=20000"}; }

// Waits until the running loader has shown `marks` progress marks.
void AwaitMarks(const StartedProgram& loader, int marks)
{
    std::string seen;
    char buffer[256];
    std::size_t found = 0;
    while (true) {
        found = 0;
        for (std::size_t at = seen.find("* "); at != std::string::npos; at = seen.find("* ", at + 2))
            ++found;
        if (found >= static_cast<std::size_t>(marks))
            return;
        ssize_t n = read(loader.Output, buffer, sizeof buffer);
        ASSERT_GT(n, 0) << "the loader ended early: " << seen;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
}

class Interrupted : public LoaderRun, public testing::WithParamInterface<int> {};

// Killed in the middle of the pages, the card takes the next run as usual.
TEST_P(Interrupted, LeavesACardTheNextRunWrites)
{
    std::string file = BitFileOfSize(8 * 8192);
    WriteFile(Image, file);
    StartedProgram loader = StartProgram({ProgramPath("ldrt72-sim"), Image, "300"}, SlowCard(Card));
    AwaitMarks(loader, 2);
    kill(loader.Pid, GetParam());
    int status = 0;
    waitpid(loader.Pid, &status, 0);
    close(loader.Output);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(Flash().substr(0, file.size()) == file) << "the run was over before the signal";

    ProgramRun again = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"}, {"RT72SIM_CARD=" + Card});
    EXPECT_EQ(again.ExitStatus, 0) << again.Output;
    EXPECT_EQ(again.Output.substr(again.Output.size() - Success.size()), Success);
    EXPECT_TRUE(Flash().substr(0, file.size()) == file);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, testing::Values(SIGINT, SIGTERM, SIGKILL));

// A second program on a card that a loader is writing touches no port.
TEST_F(LoaderRun, TurnsAwayASecondProgramOnTheSameCard)
{
    std::string file = BitFileOfSize(6 * 8192);
    WriteFile(Image, file);
    StartedProgram loader = StartProgram({ProgramPath("ldrt72-sim"), Image, "300"}, SlowCard(Card));
    AwaitMarks(loader, 1);

    std::string inUse = "The RT72 card at 300h is in use by another program (" + Card + " is locked)\r\n";
    ProgramRun second = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"}, {"RT72SIM_CARD=" + Card, "RT72SIM_TRACE=" + Trace});
    EXPECT_EQ(second.Output, inUse);
    EXPECT_EQ(second.ExitStatus, 2);
    EXPECT_EQ(ReadFile(Trace), "") << "the second loader touched a port";
    ProgramRun viewer = RunProgram({ProgramPath("rt72view-sim"), "300"}, {"RT72SIM_CARD=" + Card});
    EXPECT_EQ(viewer.Output, inUse);
    EXPECT_EQ(viewer.ExitStatus, 2);

    int status = 0;
    waitpid(loader.Pid, &status, 0);
    close(loader.Output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(Flash().substr(0, file.size()) == file);
}

// The real program takes the lock in the system's lock folder before it asks
// for the ports; run as an unprivileged user, it could not reach them anyway.
TEST_F(LoaderRun, RealProgramTurnsAwayWhenTheCardIsLocked)
{
    std::optional<std::vector<std::string>> command = UnprivilegedPrefix();
    if (!command)
        GTEST_SKIP() << "running as root without a way to drop the right to the ports (setpriv)";

    // A base no card uses, so that the lock belongs to this test alone.
    const char* lockPath = "/run/lock/rt72-03E0.lock";
    int lock = open(lockPath, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    WriteFile(Image, BitFileOfSize(300));
    OpenToOthers();
    command->insert(command->end(), {ProgramPath("ldrt72"), Image, "3E0"});
    ProgramRun run = RunProgram(*command);
    close(lock);
    EXPECT_EQ(run.Output, std::string("The RT72 card at 3E0h is in use by another program (") + lockPath + " is locked)\r\n");
    EXPECT_EQ(run.ExitStatus, 2);
}

struct BadSetting {
    const char* Setting;
    const char* Message;
};

void PrintTo(const BadSetting& c, std::ostream* out) { *out << c.Setting; }

class MalformedSetting : public LoaderRun, public testing::WithParamInterface<BadSetting> {};

TEST_P(MalformedSetting, StopsTheSimulatedCardWithAMessage)
{
    WriteFile(Image, BitFileOfSize(300));
    ProgramRun run = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"}, {"RT72SIM_CARD=" + Card, GetParam().Setting});
    EXPECT_EQ(run.Errors, std::string("rt72sim: ") + GetParam().Message + "\n");
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MalformedSetting,
    testing::Values(BadSetting{"RT72SIM_FLASH_BYTES=3000000", "RT72SIM_FLASH_BYTES must be a power of two from 65536 to 16777216"},
                    BadSetting{"RT72SIM_SIGNATURE=1G", "RT72SIM_SIGNATURE must be at most 2 hex digits, not \"1G\""},
                    BadSetting{"RT72SIM_BUSY_POLLS=many", "RT72SIM_BUSY_POLLS must be a whole number or \"stuck\", not \"many\""},
                    BadSetting{"RT72SIM_CONFIG_PROBES=-1", "RT72SIM_CONFIG_PROBES must be a whole number or \"never\", not \"-1\""}));

} // namespace
