/*
 * Formats one text line per port access into a buffer that goes out when nearly full and at exit.
 * TraceOpen must come first: TraceAccess does not check Tracing, and a flush to descriptor -1
 * fails.
 */
#include "trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dump_file.h"
#include "settings.h"

bool Tracing = false;

namespace {

int TraceFd = -1;
// A full run makes hundreds of millions of lines: they go out in large writes.
char Buffer[1 << 20];
std::size_t Used;

char* PutHex(char* out, unsigned value, int digits)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    // The highest digit goes first: 0300 with four digits shifts by 12, 8, 4 and 0.
    for (int i = digits - 1; i >= 0; --i)
        *out++ = Digits[(value >> (4 * i)) & 0xF];
    return out;
}

} // namespace

void TraceOpen(const std::string& path)
{
    TraceFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (TraceFd < 0)
        SimFailure("trace file " + path + ": cannot open: " + std::strerror(errno));
    Tracing = true;
    std::atexit(TraceFlush);
}

void TraceAccess(char kind, int width, std::uint16_t port, std::uint16_t value)
{
    // The longest line, such as "W16 0300 0007" with its newline, takes 14 bytes.
    if (Used > sizeof Buffer - 16)
        TraceFlush();
    char* out = Buffer + Used;
    *out++ = kind;
    if (width == 8) {
        *out++ = '8';
    } else {
        *out++ = '1';
        *out++ = '6';
    }
    *out++ = ' ';
    out = PutHex(out, port, 4);
    *out++ = ' ';
    out = PutHex(out, value, width / 4);
    *out++ = '\n';
    Used = static_cast<std::size_t>(out - Buffer);
}

void TraceFlush() { FlushDump(TraceFd, Buffer, Used, Tracing, "trace file"); }
