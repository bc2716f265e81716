// The RT72 as the PC's ports see it. The card decodes 16 ports from its base.
// While the PC has the flash, base+3, +4 and +5 are the flash's chip select,
// data and clock lines; otherwise the FPGA's design owns the whole block.

#include <cstdio>
#include <cstdlib>

#include "card_file.h"
#include "counter_design.h"
#include "fpga.h"
#include "port_backend.h"
#include "settings.h"
#include "simcard.h"
#include "spi_flash.h"
#include "trace.h"
#include "vcd.h"

namespace {

constexpr std::uint16_t CardPorts = 16;

bool PortsOpen;
std::uint16_t GrantedFirst;
// Ports granted from GrantedFirst on; 0 until the program asks.
std::uint32_t GrantedCount;
std::uint16_t CardBase;
SimSettings Settings;
std::uint8_t* FlashCells;

// The flash is the PC's only after the whole preparation sequence, in order:
// the access word to base+0 as one 16-bit write, then base+1 FFh, base+0 00h,
// base+2 00h. Anything else on the way starts the sequence over.
struct CardWrite {
    int Width;
    std::uint16_t Offset;
    std::uint16_t Value;
};
constexpr CardWrite Preparation[] = {
    {16, 0, RT72_FLASH_ACCESS_WORD}, {8, 1, 0xFF}, {8, 0, 0x00}, {8, 2, 0x00}};
constexpr int PreparationSteps = sizeof Preparation / sizeof Preparation[0];
int PreparationDone;

bool FlashAccess;
// The release is base+0 FFh followed at once by base+1 00h.
bool ReleaseArmed;

[[noreturn, gnu::cold, gnu::noinline]] void RefuseAccess(std::uint16_t port)
{
    if (Tracing)
        TraceFlush();
    if (Dumping)
        VcdFinish();
    std::fprintf(stderr, "rt72sim: port %04X accessed without permission (%s)\n", port,
                 PortsOpen ? "outside the ports the program asked for" : "before the program asked for ports");
    std::abort();
}

// Every access passes here. A port below the granted ones wraps round to a
// large offset.
inline void CheckGranted(std::uint16_t port, std::uint32_t bytes)
{
    if (std::uint64_t(std::uint32_t(port - GrantedFirst)) + bytes > GrantedCount)
        RefuseAccess(port);
}

// The card's offset for a port; CardPorts or more when the port is not the card's.
inline std::uint32_t CardOffset(std::uint16_t port) { return std::uint32_t(port - CardBase); }

void OpenFlashAccess()
{
    FlashAccess = true;
    ReleaseArmed = false;
    FpgaHold();
    // The card's line latches start deselected, clock and data low.
    FlashSelect(true);
    FlashClock(false);
    FlashDataIn(false);
}

void CloseFlashAccess()
{
    FlashAccess = false;
    FlashSelect(true);
    FpgaRelease();
}

void FollowPreparation(int width, int offset, std::uint16_t value)
{
    const CardWrite& next = Preparation[PreparationDone];
    if (next.Width == width && next.Offset == offset && next.Value == value)
        ++PreparationDone;
    else
        PreparationDone = (Preparation[0].Width == width && Preparation[0].Offset == offset && Preparation[0].Value == value) ? 1 : 0;
    if (PreparationDone == PreparationSteps) {
        PreparationDone = 0;
        OpenFlashAccess();
    }
}

void CardWriteByte(std::uint32_t offset, std::uint8_t value)
{
    if (!FlashAccess) {
        FollowPreparation(8, static_cast<int>(offset), value);
        return;
    }
    // The line latches follow bit 0 of what is written.
    bool high = value & 1;
    bool armed = ReleaseArmed;
    ReleaseArmed = false;
    switch (offset) {
    case 0: ReleaseArmed = value == 0xFF; break;
    case 1:
        if (armed && value == 0x00)
            CloseFlashAccess();
        break;
    case 3: FlashSelect(high); break;
    case 4: FlashDataIn(high); break;
    case 5: FlashClock(high); break;
    default: break;
    }
}

} // namespace

void OpenPorts(std::uint16_t first, std::uint16_t count)
{
    Settings = ReadSimSettings();
    if (!Settings.TraceFile.empty())
        TraceOpen(Settings.TraceFile);
    FlashCells = MapCardFile(Settings.CardFile, Settings.FlashBytes, first);
    FlashPowerUp(FlashCells, Settings);
    FpgaPowerUp(FlashCells, Settings.FlashBytes, Settings.ConfigProbes);
    CounterDesignPowerUp(Settings.Counts);
    PreparationDone = 0;
    FlashAccess = false;
    ReleaseArmed = false;
    CardBase = Settings.CardPort;
    GrantedFirst = first;
    GrantedCount = count;
    PortsOpen = true;
}

// The flash's lines are driven by byte writes hundreds of millions of times
// in a full load: all that one write does is inlined into it.
void OutByte(std::uint16_t port, std::uint8_t value)
{
    CheckGranted(port, 1);
    if (Dumping)
        VcdStep();
    if (Tracing)
        TraceAccess('W', 8, port, value);
    if (std::uint32_t offset = CardOffset(port); offset < CardPorts)
        CardWriteByte(offset, value);
}

std::uint8_t InByte(std::uint16_t port)
{
    CheckGranted(port, 1);
    if (Dumping)
        VcdStep();
    std::uint32_t offset = CardOffset(port);
    std::uint8_t value = 0xFF;
    if (offset < CardPorts) {
        ReleaseArmed = false;
        PreparationDone = 0;
        if (FlashAccess && offset == 4)
            value = FlashDataOut() ? 0x01 : 0x00;
    }
    if (Tracing)
        TraceAccess('R', 8, port, value);
    return value;
}

void OutWord(std::uint16_t port, std::uint16_t value)
{
    CheckGranted(port, 2);
    if (Dumping)
        VcdStep();
    if (Tracing)
        TraceAccess('W', 16, port, value);
    std::uint32_t offset = CardOffset(port);
    if (offset >= CardPorts)
        return;
    if (FlashAccess) {
        ReleaseArmed = false;
        return;
    }
    FollowPreparation(16, static_cast<int>(offset), value);
    FpgaWriteWord(static_cast<std::uint16_t>(offset), value);
}

std::uint16_t InWord(std::uint16_t port)
{
    CheckGranted(port, 2);
    if (Dumping)
        VcdStep();
    std::uint32_t offset = CardOffset(port);
    std::uint16_t value = 0xFFFF;
    if (offset < CardPorts) {
        ReleaseArmed = false;
        PreparationDone = 0;
        if (!FlashAccess)
            value = FpgaReadWord(static_cast<std::uint16_t>(offset));
    }
    if (Tracing)
        TraceAccess('R', 16, port, value);
    return value;
}

const std::uint8_t* SimFlashCells() { return FlashCells; }

bool SimDesignUp() { return FpgaDesignUp(); }
