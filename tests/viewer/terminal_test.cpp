// rt72view-sim in a real terminal: a tmux pane of 80 by 25, on a server of
// its own that the test ends.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "viewer_test_support.h"

namespace {

std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Lines as tmux shows them: blanks at the end of a line and empty lines at
// the end of the pane left out.
std::string Trimmed(const std::string& screen)
{
    std::string result, line;
    for (char c : screen + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        result += line + "\n";
        line.clear();
    }
    result.erase(result.find_last_not_of('\n') + 1);
    return result;
}

class RealTerminal : public ViewerCard {
protected:
    void SetUp() override
    {
        Tmux = FindOnPath("tmux");
        if (Tmux.empty())
            GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it)";
    }
    void TearDown() override
    {
        if (!Tmux.empty()) {
            // The server leaves its socket file behind.
            std::string socket = Run({"display-message", "-p", "#{socket_path}"}).Output;
            Run({"kill-server"});
            if (!socket.empty())
                std::filesystem::remove(socket.substr(0, socket.size() - 1));
        }
        ViewerCard::TearDown();
    }

    ProgramRun Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"/usr/bin/env", "-u", "TMUX", Tmux, "-L", Socket, "-f", "/dev/null"});
        return RunProgram(args);
    }
    std::string Screen() { return Trimmed(Run({"capture-pane", "-p", "-t", "view"}).Output); }
    std::string Cursor() { return Run({"display-message", "-p", "-t", "view", "#{cursor_x},#{cursor_y}"}).Output; }
    std::string File(const std::string& name)
    {
        std::ifstream in(Folder + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Polls until got() gives what is wanted, for ten seconds at most.
    template <typename Wanted, typename Got> bool WaitFor(const Wanted& wanted, Got got)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got() != wanted) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::string Tmux;
    std::string Socket = "rt72view-test-" + std::to_string(getpid());
};

const std::string FirstCounts = "7FFFFFFF,80000000,FFFFFFFF,0,3B9ACA00,C4653600,1E240,FFFFFF85";
const std::string FirstScreen = "Counter     Count\n\n"
                                "0      2147483647\n\n"
                                "1      -2147483648\n\n"
                                "2              -1\n\n"
                                "3               0\n\n"
                                "4      1000000000\n\n"
                                "5      -1000000000\n\n"
                                "6          123456\n\n"
                                "7            -123";
const std::string SecondCounts = "1,2,3,4,5,6,7,8";
const std::string SecondScreen = "Counter     Count\n\n"
                                 "0               1\n\n"
                                 "1               2\n\n"
                                 "2               3\n\n"
                                 "3               4\n\n"
                                 "4               5\n\n"
                                 "5               6\n\n"
                                 "6               7\n\n"
                                 "7               8";

// The shell in the pane runs the viewer twice, noting the terminal's settings
// and then each exit status, and reads one byte between the runs: the key that
// ended the first run must still be there for it. Like an interactive shell,
// it lives through the Ctrl-C meant for the viewer.
TEST_F(RealTerminal, KeyEndsItAndStaysCtrlCEndsItWith255)
{
    MakeCard();
    std::string viewer = ProgramPath("rt72view-sim");
    WriteFile(Folder + "/run.sh", "trap : INT\n"
                                  "cd '" + Folder + "'\n"
                                  "export RT72SIM_CARD='" + Card + "' RT72SIM_FLASH_BYTES=65536\n"
                                  "stty -a > before\n"
                                  "RT72SIM_COUNTS=" + FirstCounts + " '" + viewer + "' 300\n"
                                  "status=$?\n"
                                  "stty -a > after1\n"
                                  "echo $status > status1\n"
                                  "dd bs=1 count=1 2>/dev/null > key\n"
                                  "RT72SIM_COUNTS=" + SecondCounts + " '" + viewer + "' 300\n"
                                  "status=$?\n"
                                  "stty -a > after2\n"
                                  "echo $status > status2\n"
                                  "exec sleep 600\n");
    ASSERT_EQ(Run({"new-session", "-d", "-x", "80", "-y", "25", "-s", "view", "sh " + Folder + "/run.sh"}).ExitStatus, 0);

    // After a refresh: the counts, and the cursor after channel 7's blanks.
    ASSERT_TRUE(WaitFor(FirstScreen, [&] { return Screen(); })) << Screen();
    // The cursor moves during each refresh and rests there during the pause.
    EXPECT_TRUE(WaitFor("25,16\n", [&] { return Cursor(); })) << Cursor();

    // A key ends it with 0; the counts stay, and the key waits for the shell.
    Run({"send-keys", "-t", "view", "-l", "x"});
    ASSERT_TRUE(WaitFor("0\n", [&] { return File("status1"); })) << Screen();
    EXPECT_EQ(File("after1"), File("before"));
    ASSERT_TRUE(WaitFor("x", [&] { return File("key"); }));

    // Ctrl-C: "^C" once, written by the viewer and not echoed, and 255.
    ASSERT_TRUE(WaitFor(SecondScreen, [&] { return Screen(); })) << Screen();
    Run({"send-keys", "-t", "view", "C-c"});
    ASSERT_TRUE(WaitFor("255\n", [&] { return File("status2"); })) << Screen();
    std::string screen = Screen();
    std::size_t caret = screen.find("^C");
    ASSERT_NE(caret, std::string::npos) << screen;
    EXPECT_EQ(screen.find("^C", caret + 1), std::string::npos) << screen;
    EXPECT_EQ(File("after2"), File("before"));
}

// SIGTERM and SIGHUP end the viewer as they end any program, but only after
// it has put the terminal back. The viewer runs in the background of the
// pane's shell, on the pane's terminal, so that the test can signal it.
TEST_F(RealTerminal, TermAndHangUpRestoreTheTerminal)
{
    MakeCard();
    std::string viewer = ProgramPath("rt72view-sim");
    std::string script = "cd '" + Folder + "'\n"
                         "export RT72SIM_CARD='" + Card + "' RT72SIM_FLASH_BYTES=65536 RT72SIM_COUNTS=" + SecondCounts + "\n"
                         "stty -a > before\n";
    for (const char* signal : {"TERM", "HUP"})
        script += std::string("'") + viewer + "' 300 </dev/tty & echo $! > pid." + signal + "\n" +
                  "wait $!; status=$?\n" + "stty -a > after." + signal + "\n" + "echo $status > status." + signal + "\n";
    WriteFile(Folder + "/run.sh", script + "exec sleep 600\n");
    ASSERT_EQ(Run({"new-session", "-d", "-x", "80", "-y", "25", "-s", "view", "sh " + Folder + "/run.sh"}).ExitStatus, 0);

    struct Ending {
        const char* Name;
        int Signal;
    };
    for (Ending ending : {Ending{"TERM", SIGTERM}, Ending{"HUP", SIGHUP}}) {
        std::string name = ending.Name;
        ASSERT_TRUE(WaitFor(SecondScreen, [&] { return Screen(); })) << name << ": " << Screen();
        ASSERT_TRUE(WaitFor(true, [&] { return !File("pid." + name).empty(); }));
        ASSERT_EQ(kill(std::stoi(File("pid." + name)), ending.Signal), 0);
        ASSERT_TRUE(WaitFor(std::to_string(128 + ending.Signal) + "\n", [&] { return File("status." + name); }))
            << name << ": " << Screen();
        EXPECT_EQ(File("after." + name), File("before")) << name;
    }
}

} // namespace
