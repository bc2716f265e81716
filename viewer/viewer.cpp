#include "viewer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console.h"
#include "counters.h"
#include "hex_word.h"
#include "port.h"

namespace {

constexpr std::uint16_t LowestPort = 0x100;
constexpr std::uint16_t HighestPort = 0x3F8;
// base+0 to base+7: the words at +0, +2, +4 and +6.
constexpr std::uint16_t PortsUsed = 8;
constexpr int RefreshPause = 100;

void WriteConsoleLine(std::string_view text = {})
{
    WriteConsoleText(text);
    WriteConsoleText("\r\n");
}

// The viewer's form: a line end before BEL and two after the message.
[[noreturn]] void FatalError(std::string_view message)
{
    WriteConsoleLine();
    WriteConsoleText("\a");
    WriteConsoleLine(message);
    WriteConsoleLine();
    std::exit(2);
}

} // namespace

void ShowViewerUsage()
{
    WriteConsoleLine();
    WriteConsoleLine("Usage: RT72VIEW PPP");
    WriteConsoleLine();
    WriteConsoleLine("Where PPP is the hexadecimal RT75 base address");
    WriteConsoleLine();
    WriteConsoleLine("Function: Testing RT72 card");
    std::exit(2);
}

// No check here touches a port; further arguments are ignored.
void CheckViewerArguments(int argc, char** argv)
{
    if (argc < 2)
        ShowViewerUsage();
    std::uint16_t port = 0;
    bool exceedsWord = false;
    if (!ParseHexWord(argv[1], port, exceedsWord))
        FatalError("Undecipherable RT75 address ");
    // 10300 must not pass for 300h.
    if (exceedsWord)
        FatalError("Out of range RT75 address ");
    BasePort = port;
    if (BasePort < LowestPort || BasePort > HighestPort)
        FatalError("Out of range RT75 address ");
}

void ShowHeader()
{
    ClearScreen();
    WriteConsoleLine("Counter     Count     ");
}

void ShowCounters()
{
    for (std::uint8_t channel = 0; channel < 8; ++channel) {
        std::int32_t count = ReadCounter(channel);
        MoveCursor(1, 2 * channel + 3);
        // The field and the blanks behind it cover a longer earlier count.
        char line[32];
        int length = std::snprintf(line, sizeof line, "%d      %10d        ", channel, static_cast<int>(count));
        WriteConsoleText(std::string_view(line, static_cast<std::size_t>(length)));
    }
}

int ViewerMain(int argc, char** argv)
{
    // A closed console must show as a write error.
    std::signal(SIGPIPE, SIG_IGN);
    OpenConsole();
    CheckViewerArguments(argc, argv);
    OpenPorts(BasePort, PortsUsed);
    InitCounters();
    WaitMilliseconds(RefreshPause);
    ShowHeader();
    // The key is only looked at: it stays for whatever reads the keyboard next.
    while (!KeyWaiting()) {
        ShowCounters();
        WaitMilliseconds(RefreshPause);
    }
    return 0;
}
