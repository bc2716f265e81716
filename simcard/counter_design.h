// The counter design the card's FPGA runs: eight 32-bit channels behind four
// 16-bit registers, CounterSelect (+0), CountLow (+2), CountHigh (+4) and
// ChannelSetup (+6).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

using ChannelCounts = std::array<std::uint32_t, 8>;

// Fixed counts, channel 0 first, or none: the channels then count with time,
// each at its own rate.
void CounterDesignPowerUp(const std::optional<ChannelCounts>& fixedCounts);

void CounterDesignWrite(std::uint16_t offset, std::uint16_t value);
std::uint16_t CounterDesignRead(std::uint16_t offset);
