// The loader's main sequence: command line, first probe, image write, wait
// for the new design, verdict.
#pragma once

#include <cstdint>

// False answers of the probe while the FPGA configures.
extern std::int32_t PollCount;

[[noreturn]] void ShowUsage();
void CheckArguments(int argc, char** argv);
std::int32_t WaitForConfiguration();
int LoaderMain(int argc, char** argv);
