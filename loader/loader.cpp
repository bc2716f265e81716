#include "loader.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include "flash.h"
#include "hex_word.h"
#include "image.h"
#include "output.h"
#include "port.h"

std::int32_t PollCount;

namespace {

constexpr std::uint16_t LowestPort = 0x100;
constexpr std::uint16_t HighestPort = 0x3F0;
// base+0 to base+5: the flash lines, the control writes and the probe's word.
constexpr std::uint16_t PortsUsed = 6;

constexpr std::int32_t PollLimit = 1'000'000;
// A design that needs more false answers than this counts as failed, even
// when it answers before the poll limit.
constexpr std::int32_t FailedAbove = 900'000;

[[noreturn]] void RefusePort(std::string_view shown, std::string_view reason)
{
    WriteLine();
    WriteText(shown);
    WriteLine(reason);
    std::exit(2);
}

} // namespace

void ShowUsage()
{
    WriteLine();
    WriteLine(" LDRT72 - Writes config data to RT72 EEPROM");
    WriteLine();
    WriteLine(" USAGE - LDRT72 file port ");
    WriteLine(" Where file is a FPGA configuration file");
    WriteLine(" and port is a 16 bit hex port address");
    WriteLine();
    std::exit(2);
}

// No check here touches a port.
void CheckArguments(int argc, char** argv)
{
    if (argc < 3)
        ShowUsage();
    ConfigFileName = argv[1];
    if (!OpenImageFile(ConfigFile, ConfigFileName)) {
        WriteLine("Can't open configuration file");
        std::exit(2);
    }
    std::string_view portText = argv[2];
    std::uint16_t port = 0;
    bool exceedsWord = false;
    if (!ParseHexWord(portText, port, exceedsWord))
        RefusePort(portText, " is not a hexadecimal RT72 port address");
    // 10300 must not pass for 300h: it would erase whatever card sits there.
    if (exceedsWord)
        RefusePort(portText, " is an invalid RT72 port address");
    BasePort = port;
    if (BasePort < LowestPort || BasePort > HighestPort) {
        WriteLine();
        WriteHex(BasePort, BasePort > 0xFFF ? 4 : 3);
        WriteLine(" is an invalid RT72 port address");
        std::exit(2);
    }
}

// A busy poll with no pause: its limit is a number of probes, not a time.
std::int32_t WaitForConfiguration()
{
    PollCount = 0;
    while (true) {
        bool belowLimit = PollCount < PollLimit;
        bool configured = ProbeConfigured();
        if (!belowLimit || configured)
            return PollCount;
        ++PollCount;
    }
}

int LoaderMain(int argc, char** argv)
{
    // A closed console must show as a write error, not kill the loader mid-page.
    std::signal(SIGPIPE, SIG_IGN);
    CheckArguments(argc, argv);
    OpenPorts(BasePort, PortsUsed);
    if (ProbeConfigured())
        WriteLine("RT72 Already configured -- updating configuration");
    WriteImage();
    WriteLine("EEPROM write complete - configuration started... ");
    if (WaitForConfiguration() > FailedAbove)
        FatalError("Configuration failed!");
    WriteLine("Configuration successful!");
    return 0;
}
