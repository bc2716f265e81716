// The flash lines as a waveform: a Value Change Dump of chip select, clock,
// data in and data out, one time step per port access. The time scale is
// 1 us, about one ISA port cycle, so the waveform's time reads like the real
// card's. Only changes are written.
#pragma once

#include <array>
#include <string>

enum FlashLine { ChipSelectLine, ClockLine, DataInLine, DataOutLine };

extern bool Dumping;

// Starts the dump with the lines' levels before the first port access,
// chip select first.
void VcdOpen(const std::string& path, const std::array<bool, 4>& levels);
// A port access: the changes that follow belong to the next time step.
void VcdStep();
// A line's level after the current access; the same level again writes nothing.
void VcdLevel(FlashLine line, bool high);
// Ends the dump at the time of the last access and writes out what is left.
void VcdFinish();
