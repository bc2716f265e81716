#include "counters.h"

#include "port.h"

std::array<std::uint16_t, 8> CounterPorts;

namespace {

constexpr int CounterSelect = 0;
constexpr int CountLow = 1;
constexpr int CountHigh = 2;
constexpr int ChannelSetup = 3;

constexpr std::uint16_t StartPulse = 0x2000;
constexpr std::uint16_t CountEnable = 0x0008;

} // namespace

void InitCounters()
{
    for (std::size_t k = 0; k < CounterPorts.size(); ++k)
        CounterPorts[k] = static_cast<std::uint16_t>(BasePort + 2 * k);
    // Bit 13 set and cleared again before any channel is selected; the clear
    // and the selection of channel 0 are two writes of 0000h, both needed.
    OutWord(CounterPorts[CounterSelect], StartPulse);
    OutWord(CounterPorts[CounterSelect], 0x0000);
    for (std::uint16_t channel = 0; channel < 8; ++channel) {
        OutWord(CounterPorts[CounterSelect], channel);
        OutWord(CounterPorts[ChannelSetup], CountEnable);
    }
}

std::int32_t ReadCounter(std::uint8_t channel)
{
    // Select anew every time, then low before high: two separate reads.
    OutWord(CounterPorts[CounterSelect], channel & 7);
    std::uint16_t low = InWord(CounterPorts[CountLow]);
    std::uint16_t high = InWord(CounterPorts[CountHigh]);
    return static_cast<std::int32_t>(std::uint32_t(high) << 16 | low);
}
