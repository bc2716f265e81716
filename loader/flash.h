// The loader's whole contact with the card: the flash-access writes, the
// bit-banged 25-series SPI protocol on base+3 (chip select, active low),
// base+4 (data into the flash on write, bit 0 data out on read) and base+5
// (clock), the release of the FPGA and the probe of its design.
#pragma once

#include <cstdint>

// True when a running design hands back at base+0 all eight values written.
bool ProbeConfigured();
// Opens flash access, checks the signature and erases the whole flash.
void EraseFlash();
// Programs the 256 ImageBuffer bytes from bufferOffset into the page at address.
void ProgramPage(std::uint32_t address, std::uint16_t bufferOffset);
// Ends flash access so that the FPGA configures itself from the flash.
void StartConfiguration();

// The flash commands, for tests that talk to the flash directly.
std::uint8_t ReadStatus();
std::uint8_t ReadSignature();
void WriteEnable();
void WaitWhileBusy();
