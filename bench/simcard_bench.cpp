// The simulated card's speed: port accesses per second while the loader
// programs pages into it, and while it probes a design that never comes up.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "base_port.h"
#include "flash.h"
#include "port.h"

namespace {

void PowerUp(const char* configProbes)
{
    std::string card = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/rt72-bench.flash";
    setenv("RT72SIM_CARD", card.c_str(), 1);
    setenv("RT72SIM_CONFIG_PROBES", configProbes, 1);
    unsetenv("RT72SIM_TRACE");
    BasePort = 0x300;
    OpenPorts(BasePort, 6);
}

void SimulatedPage(benchmark::State& state)
{
    PowerUp("0");
    // Open flash access as the loader's erase does, without the erase.
    OutWord(0x300, RT72_FLASH_ACCESS_WORD);
    OutByte(0x301, 0xFF);
    OutByte(0x300, 0x00);
    OutByte(0x302, 0x00);
    std::uint32_t address = 0;
    for (auto _ : state)
        ProgramPage(address += 256, 0);
    // 6276 writes, then two polls of 54 accesses at the card's default of one busy poll.
    state.counters["accesses_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (6276 + 2 * 54), benchmark::Counter::kIsRate);
}

void SimulatedProbe(benchmark::State& state)
{
    PowerUp("never");
    OutWord(0x300, RT72_FLASH_ACCESS_WORD);
    OutByte(0x301, 0xFF);
    OutByte(0x300, 0x00);
    OutByte(0x302, 0x00);
    StartConfiguration();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProbeConfigured());
    state.counters["accesses_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 16, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(SimulatedPage);
BENCHMARK(SimulatedProbe);
BENCHMARK_MAIN();
