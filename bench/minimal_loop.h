// The least code that makes the loader's port accesses: one page program with
// its write enable and one status poll, and one probe, written out flat as a
// baseline for the loader's own routines.
#pragma once

#include <cstdint>

void MinimalPage(std::uint32_t address, const std::uint8_t* data);
bool MinimalProbe();
