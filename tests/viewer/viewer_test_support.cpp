/*
 * Builds the trace text that tests compare against and the scratch card they use. Settings
 * composes NAME=value strings, UseSettings puts them into this process's environment, and PowerUp
 * goes on to open the ports and start the counters. PowerUp makes no card file; MakeCard does that
 * separately.
 */
#include "viewer_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "counters.h"
#include "port.h"

namespace {

std::string TraceLine(const char* kind, std::uint16_t port, std::uint16_t value)
{
    char line[32];
    std::snprintf(line, sizeof line, "%s %04X %04X\n", kind, port, value);
    return line;
}

} // namespace

std::string W16(std::uint16_t port, std::uint16_t value) { return TraceLine("W16", port, value); }
std::string R16(std::uint16_t port, std::uint16_t value) { return TraceLine("R16", port, value); }

std::string SetUpTrace(std::uint16_t base)
{
    const std::uint16_t select = base, setup = static_cast<std::uint16_t>(base + 6);
    std::string trace = W16(select, 0x2000) + W16(select, 0x0000);
    // At base 300h channel 0 gives "W16 0300 0000" and "W16 0306 0008", so 0000 is expected twice
    // running on 0300.
    for (std::uint16_t channel = 0; channel < 8; ++channel)
        trace += W16(select, channel) + W16(setup, 0x0008);
    return trace;
}

void ViewerCard::TearDown()
{
    if (!HasFailure())
        std::filesystem::remove_all(Folder);
}

void ViewerCard::MakeCard(bool bitstream)
{
    std::string flash(65536, '\xFF');
    // Four bytes replace four, so the file keeps the 65536 bytes that Settings declares.
    if (bitstream)
        flash.replace(0x80, 4, "\xAA\x99\x55\x66");
    WriteFile(Card, flash);
}

std::vector<std::string> ViewerCard::Settings(const std::string& counts)
{
    std::vector<std::string> settings = {"RT72SIM_CARD=" + Card, "RT72SIM_FLASH_BYTES=65536", "RT72SIM_TRACE=" + Trace};
    if (!counts.empty())
        settings.push_back("RT72SIM_COUNTS=" + counts);
    return settings;
}

void ViewerCard::UseSettings(const std::string& counts, std::uint16_t base)
{
    ClearCardSettings();
    for (std::string setting : Settings(counts)) {
        // Only the first '=' splits, so a later one in a path stays in the value.
        std::size_t equals = setting.find('=');
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    char port[8];
    std::snprintf(port, sizeof port, "%X", base);
    setenv("RT72SIM_PORT", port, 1);
}

void ViewerCard::PowerUp(const std::string& counts, std::uint16_t base)
{
    UseSettings(counts, base);
    // InitCounters derives its port numbers from BasePort, so this has to come first.
    BasePort = base;
    OpenPorts(base, 8);
    InitCounters();
}
