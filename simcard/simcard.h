// What tests may look at on the simulated card, beside the card file and the
// trace that any run leaves.
#pragma once

#include <cstdint>

// The flash cells, valid after OpenPorts.
const std::uint8_t* SimFlashCells();
bool SimDesignUp();
