#include "vcd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dump_file.h"
#include "settings.h"

bool Dumping = false;

namespace {

// The names the decoders are told about, and the one-character codes that
// stand for them in the value changes.
constexpr const char* LineName[] = {"cs_n", "clk", "mosi", "miso"};
constexpr char LineCode[] = {'c', 'k', 'i', 'o'};

int VcdFd = -1;
// A full load changes the lines some hundred million times.
char Buffer[1 << 20];
std::size_t Used;
std::array<bool, 4> Levels;
std::uint64_t Now;
std::uint64_t Stamped;

void Flush() { FlushDump(VcdFd, Buffer, Used, Dumping, "VCD file"); }

void Put(const std::string& text)
{
    if (Used + text.size() > sizeof Buffer)
        Flush();
    std::memcpy(Buffer + Used, text.data(), text.size());
    Used += text.size();
}

// Written by hand: a full load stamps some hundred million times.
void PutStamp()
{
    if (Used > sizeof Buffer - 32)
        Flush();
    char digits[24];
    int count = 0;
    for (std::uint64_t rest = Now; rest != 0 || count == 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    Buffer[Used++] = '#';
    while (count > 0)
        Buffer[Used++] = digits[--count];
    Buffer[Used++] = '\n';
    Stamped = Now;
}

void PutLevel(int line, bool high)
{
    if (Used > sizeof Buffer - 3)
        Flush();
    Buffer[Used++] = high ? '1' : '0';
    Buffer[Used++] = LineCode[line];
    Buffer[Used++] = '\n';
}

} // namespace

void VcdOpen(const std::string& path, const std::array<bool, 4>& levels)
{
    VcdFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (VcdFd < 0)
        SimFailure("VCD file " + path + ": cannot open: " + std::strerror(errno));
    Dumping = true;
    std::atexit(VcdFinish);
    Put("$comment RT72 simulated card: the flash lines; one time step is one port access $end\n"
        "$timescale 1 us $end\n"
        "$scope module rt72_flash $end\n");
    for (int line = 0; line < 4; ++line)
        Put(std::string("$var wire 1 ") + LineCode[line] + " " + LineName[line] + " $end\n");
    Put("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
    Levels = levels;
    for (int line = 0; line < 4; ++line)
        PutLevel(line, Levels[line]);
    Put("$end\n");
    Now = 0;
    Stamped = 0;
}

void VcdStep() { ++Now; }

void VcdLevel(FlashLine line, bool high)
{
    if (Levels[line] == high)
        return;
    Levels[line] = high;
    if (Stamped != Now)
        PutStamp();
    PutLevel(line, high);
}

void VcdFinish()
{
    if (!Dumping)
        return;
    // The last time stamp gives the waveform the run's whole length.
    if (Stamped != Now)
        PutStamp();
    Flush();
    close(VcdFd);
    Dumping = false;
}
