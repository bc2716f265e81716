#pragma once

#include <cstdint>

// The card's I/O base; 0 until the program's argument check sets it. Every
// port a program touches is BasePort plus a small offset.
extern std::uint16_t BasePort;
