// The card's FPGA: it loads its design from the flash once the PC lets go of
// the flash, and the running design answers in the card's register block.
#pragma once

#include <cstdint>

// "As found" at power-up: the design runs when the flash holds a bitstream.
void FpgaPowerUp(const std::uint8_t* flash, std::uint32_t bytes, std::int64_t configProbes);

// The PC takes the flash: the FPGA is held and its design stops.
void FpgaHold();
// The PC lets go: the FPGA configures from the flash and comes up after the
// set number of probes, or never when the flash holds no bitstream.
void FpgaRelease();

bool FpgaDesignUp();

// 16-bit accesses to the register block at offset 0 to 15.
void FpgaWriteWord(std::uint16_t offset, std::uint16_t value);
std::uint16_t FpgaReadWord(std::uint16_t offset);
