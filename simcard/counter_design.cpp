#include "counter_design.h"

#include <chrono>

namespace {

constexpr std::uint16_t ResetBit = 0x2000;
constexpr std::uint16_t CountEnable = 0x0008;

// Counting with time: where each channel starts and how far it moves each
// millisecond. Some run wide, one runs through zero into negative counts and
// one over the top of the positive range.
struct ChannelRun {
    std::uint32_t Start;
    std::int32_t PerMillisecond;
};
constexpr ChannelRun Runs[8] = {
    {0, 1},           {0, 37},           {3000, -1},           {0x7FFFF000, 1},
    {0, -1},          {123456789, 1234}, {0xC4653600, -10000}, {1000000000, 99999},
};

std::optional<ChannelCounts> FixedCounts;
std::uint16_t CounterSelect;
bool Running[8];
std::chrono::steady_clock::time_point StartedAt[8];
// A read of CountLow latches the whole count, so that CountHigh belongs to the
// same moment.
std::uint32_t Latch;

std::uint32_t Count(int channel)
{
    if (!Running[channel])
        return 0;
    if (FixedCounts)
        return (*FixedCounts)[channel];
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - StartedAt[channel]);
    // The counter wraps at 32 bits like the card's.
    return Runs[channel].Start + static_cast<std::uint32_t>(Runs[channel].PerMillisecond * elapsed.count());
}

} // namespace

void CounterDesignPowerUp(const std::optional<ChannelCounts>& fixedCounts)
{
    FixedCounts = fixedCounts;
    CounterSelect = 0;
    Latch = 0;
    for (bool& running : Running)
        running = false;
}

void CounterDesignWrite(std::uint16_t offset, std::uint16_t value)
{
    int channel = CounterSelect & 7;
    switch (offset) {
    case 0:
        CounterSelect = value;
        // Bit 13 holds every channel cleared and stopped.
        if (value & ResetBit)
            for (bool& running : Running)
                running = false;
        break;
    case 6:
        // A channel starts counting from its set-up, once the reset is over.
        if (!(CounterSelect & ResetBit)) {
            Running[channel] = value & CountEnable;
            StartedAt[channel] = std::chrono::steady_clock::now();
        }
        break;
    default:
        break;
    }
}

std::uint16_t CounterDesignRead(std::uint16_t offset)
{
    switch (offset) {
    case 0:
        // The select register hands back its channel bits.
        return CounterSelect & 7;
    case 2:
        Latch = Count(CounterSelect & 7);
        return static_cast<std::uint16_t>(Latch);
    case 4:
        return static_cast<std::uint16_t>(Latch >> 16);
    default:
        // Nothing drives the other registers.
        return 0xFFFF;
    }
}
