// The loader's cost per port access on the hardware path: its own ProgramPage
// and ProbeConfigured against the flat baseline, both on ports that only count.

#include <benchmark/benchmark.h>

#include "base_port.h"
#include "flash.h"
#include "image.h"
#include "minimal_loop.h"
#include "port.h"

namespace {

void Setup()
{
    // Both sides must drive the same ports: the loader reads BasePort, while the flat loop has
    // 0x300 built in.
    BasePort = 0x300;
    for (std::size_t i = 0; i < ImageBuffer.size(); ++i)
        ImageBuffer[i] = static_cast<std::uint8_t>(i * 7);
}

template <typename Body>
void Measure(benchmark::State& state, Body body)
{
    Setup();
    // PortAccesses is never reset, so a run's own share is the difference from this reading.
    std::uint64_t before = PortAccesses;
    for (auto _ : state)
        body();
    benchmark::DoNotOptimize(PortSink);
    double accesses = static_cast<double>(PortAccesses - before);
    // A page gives 6330 on either side: 6276 writes and one poll of 54 accesses, since InByte's 0
    // ends the loader's wait at once.
    state.counters["accesses"] = benchmark::Counter(accesses / static_cast<double>(state.iterations()));
    // Inverting the rate gives seconds per access: 1000 accesses in 2 us give 2e-9.
    state.counters["ns_per_access"] =
        benchmark::Counter(accesses, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void LoaderPage(benchmark::State& state)
{
    std::uint32_t address = 0;
    Measure(state, [&] { ProgramPage(address += 256, 0); });
}

void MinimalPageLoop(benchmark::State& state)
{
    std::uint32_t address = 0;
    Measure(state, [&] { MinimalPage(address += 256, ImageBuffer.data()); });
}

void LoaderProbe(benchmark::State& state)
{
    Measure(state, [] { benchmark::DoNotOptimize(ProbeConfigured()); });
}

void MinimalProbeLoop(benchmark::State& state)
{
    Measure(state, [] { benchmark::DoNotOptimize(MinimalProbe()); });
}

} // namespace

BENCHMARK(LoaderPage);
BENCHMARK(MinimalPageLoop);
BENCHMARK(LoaderProbe);
BENCHMARK(MinimalProbeLoop);
BENCHMARK_MAIN();
