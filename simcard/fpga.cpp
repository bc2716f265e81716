#include "fpga.h"

#include <algorithm>
#include <array>

#include "counter_design.h"
#include "settings.h"
#include "spi_flash.h"

namespace {

const std::uint8_t* Flash;
std::uint32_t FlashBytes;
std::int64_t ProbesToConfigure;

bool DesignUp;
bool Configuring;
// Reads of base+0 that still find the FPGA configuring; Forever: it never ends.
std::int64_t ReadsBeforeUp;

// The FPGA syncs on this word; a flash without it holds no bitstream it can load.
bool FlashHoldsBitstream()
{
    constexpr std::array<std::uint8_t, 4> SyncWord = {0xAA, 0x99, 0x55, 0x66};
    return std::search(Flash, Flash + FlashBytes, SyncWord.begin(), SyncWord.end()) != Flash + FlashBytes;
}

} // namespace

void FpgaPowerUp(const std::uint8_t* flash, std::uint32_t bytes, std::int64_t configProbes)
{
    Flash = flash;
    FlashBytes = bytes;
    ProbesToConfigure = configProbes;
    DesignUp = FlashHoldsBitstream();
    Configuring = false;
}

void FpgaHold()
{
    DesignUp = false;
    Configuring = false;
}

void FpgaRelease()
{
    Configuring = true;
    // A probe is eight reads of base+0.
    // A bitstream that differs from what was written fails the FPGA's CRC check.
    bool loads = FlashHoldsBitstream() && FlashHoldsWhatWasWritten();
    ReadsBeforeUp = (loads && ProbesToConfigure != Forever) ? 8 * ProbesToConfigure : Forever;
    if (ReadsBeforeUp == 0) {
        DesignUp = true;
        Configuring = false;
    }
}

bool FpgaDesignUp() { return DesignUp; }

void FpgaWriteWord(std::uint16_t offset, std::uint16_t value)
{
    if (DesignUp)
        CounterDesignWrite(offset, value);
}

std::uint16_t FpgaReadWord(std::uint16_t offset)
{
    if (DesignUp)
        return CounterDesignRead(offset);
    // While the FPGA configures nothing drives the bus. It comes up between
    // two probes, so that the next probe's write finds the design running.
    if (Configuring && offset == 0 && ReadsBeforeUp != Forever && --ReadsBeforeUp == 0) {
        DesignUp = true;
        Configuring = false;
    }
    return 0xFFFF;
}
