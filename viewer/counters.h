// The card's counter registers as the viewer drives them: CounterSelect at
// base+0, CountLow and CountHigh of the selected channel at base+2 and +4,
// ChannelSetup at base+6.
#pragma once

#include <array>
#include <cstdint>

// BasePort + 2k for the card's eight register words; filled by InitCounters.
extern std::array<std::uint16_t, 8> CounterPorts;

// Fills CounterPorts and writes the set-up sequence that starts the counters.
void InitCounters();

// The count of channel (channel AND 7), as a signed 32-bit value.
std::int32_t ReadCounter(std::uint8_t channel);
