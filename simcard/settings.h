#pragma once

#include <cstdint>
#include <string>

#include "counter_design.h"

// The simulated card's settings, read from the environment when the card
// powers up. The real programs read no environment at all.
struct SimSettings {
    std::string CardFile;          // RT72SIM_CARD: the flash content, lasting between runs
    std::uint32_t FlashBytes;      // RT72SIM_FLASH_BYTES
    std::uint8_t Signature;        // RT72SIM_SIGNATURE
    std::int64_t BusyPolls;        // RT72SIM_BUSY_POLLS; -1: busy for ever
    std::int64_t StuckAfter;       // RT72SIM_STUCK_AFTER: operations that end before one never does; -1: none
    std::int64_t BadCell;          // RT72SIM_BAD_CELL: the address of a byte that does not erase; -1: none
    std::int64_t ConfigProbes;     // RT72SIM_CONFIG_PROBES; -1: the design never comes up
    std::string TraceFile;         // RT72SIM_TRACE; empty: no trace
    std::string VcdFile;           // RT72SIM_VCD: the flash lines as a waveform; empty: none
    std::uint16_t CardPort;        // RT72SIM_PORT: the base the card's address is set to
    std::optional<ChannelCounts> Counts; // RT72SIM_COUNTS; none: the counters run with time
};

constexpr std::int64_t Forever = -1;

// Ends the program with a message on standard error when a setting is malformed.
SimSettings ReadSimSettings();

// A simulator failure (bad setting, card file trouble): one line on standard
// error, exit status 2.
[[noreturn]] void SimFailure(const std::string& message);
