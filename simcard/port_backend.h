// The simulated RT72: every port access goes to the card model instead of the
// bus. Same operations as the hardware backend, as plain calls.
#pragma once

#include <cstdint>

void OutByte(std::uint16_t port, std::uint8_t value);
std::uint8_t InByte(std::uint16_t port);
void OutWord(std::uint16_t port, std::uint16_t value);
std::uint16_t InWord(std::uint16_t port);

// Grants these ports, as the kernel would, and powers the card up from the
// RT72SIM_* settings. An access outside the granted ports aborts the program,
// as the real one would die of a protection fault.
void OpenPorts(std::uint16_t first, std::uint16_t count);
