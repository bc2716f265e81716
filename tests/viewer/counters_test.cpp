// The counter registers as the viewer drives them, on the simulated card in
// this process: the accesses of one read and how the two halves make a count.

#include <climits>

#include "counters.h"
#include "trace.h"
#include "viewer_test_support.h"

namespace {

struct CounterRead {
    std::uint16_t Base;
    std::uint8_t Channel;
    std::string Trace;
    std::int32_t Count;
};

class ReadCounterAt : public ViewerCard, public testing::WithParamInterface<CounterRead> {};

// The select is written anew, masked to three bits, then the low word and
// the high word are read, and nothing else.
TEST_P(ReadCounterAt, SelectsThenReadsLowThenHigh)
{
    MakeCard();
    PowerUp("0,11112222,2,3,4,55556666,6,7", GetParam().Base);
    TraceFlush();
    std::size_t setUp = ReadFile(Trace).size();
    std::int32_t count = ReadCounter(GetParam().Channel);
    TraceFlush();
    EXPECT_EQ(ReadFile(Trace).substr(setUp), GetParam().Trace);
    EXPECT_EQ(count, GetParam().Count);
}

INSTANTIATE_TEST_SUITE_P(Channels, ReadCounterAt,
                         testing::Values(CounterRead{0x300, 9, W16(0x300, 1) + R16(0x302, 0x2222) + R16(0x304, 0x1111), 0x11112222},
                                         CounterRead{0x100, 5, W16(0x100, 5) + R16(0x102, 0x6666) + R16(0x104, 0x5555), 0x55556666}));

class CombinedCount : public ViewerCard {};

// CountHigh above CountLow, read as a signed 32-bit number.
TEST_F(CombinedCount, IsSignedHighOverLow)
{
    MakeCard();
    PowerUp("0000FFFF,FFFFFFFF,80000000,00010000,7FFFFFFF,FFFF0000,00000000,0000FFFE");
    const std::int32_t expected[8] = {65535, -1, INT_MIN, 65536, INT_MAX, -65536, 0, 65534};
    for (std::uint8_t channel = 0; channel < 8; ++channel)
        EXPECT_EQ(ReadCounter(channel), expected[channel]) << "channel " << int(channel);
}

} // namespace
