// A 25-series SPI serial flash as its pins see it: chip select (active low),
// clock, data in, data out. Bits are taken on the rising clock edge and the
// reply moves on the falling edge (modes 0 and 3).
#pragma once

#include <cstdint>

struct SimSettings;

// Powers the part up on `memory`, which holds the cells and is written in
// place, with the signature, busy time and faults the settings give.
void FlashPowerUp(std::uint8_t* memory, const SimSettings& settings);

// False when a cell holds other than what was erased and programmed into it,
// as after a bad cell: the FPGA's CRC check then fails.
bool FlashHoldsWhatWasWritten();

void FlashSelect(bool high);
void FlashClock(bool high);
void FlashDataIn(bool high);
// The data-out pin; high while the part does not drive it (pulled up).
bool FlashDataOut();
