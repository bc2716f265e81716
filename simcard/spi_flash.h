// A 25-series SPI serial flash as its pins see it: chip select (active low),
// clock, data in, data out. Bits are taken on the rising clock edge and the
// reply moves on the falling edge (modes 0 and 3).
#pragma once

#include <cstdint>

// Powers the part up on `memory` (bytes long, a power of two), which holds
// the cells and is written in place. busyPolls status reads show busy after
// each erase and page program; Forever keeps the part busy.
void FlashPowerUp(std::uint8_t* memory, std::uint32_t bytes, std::uint8_t signature, std::int64_t busyPolls);

void FlashSelect(bool high);
void FlashClock(bool high);
void FlashDataIn(bool high);
// The data-out pin; high while the part does not drive it (pulled up).
bool FlashDataOut();
