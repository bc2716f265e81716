// Runs N page programs on ports that only count, by the loader's code or by
// the flat baseline, for callgrind to count instructions per page:
//   page_instructions loader|minimal N

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base_port.h"
#include "flash.h"
#include "image.h"
#include "minimal_loop.h"
#include "port.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_instructions loader|minimal N\n");
        return 2;
    }
    bool loader = std::strcmp(argv[1], "loader") == 0;
    long pages = std::atol(argv[2]);
    BasePort = 0x300;
    for (long page = 0; page < pages; ++page) {
        if (loader)
            ProgramPage(static_cast<std::uint32_t>(page) * 256, 0);
        else
            MinimalPage(static_cast<std::uint32_t>(page) * 256, ImageBuffer.data());
    }
    std::printf("%llu accesses, sink %u\n", static_cast<unsigned long long>(PortAccesses), PortSink);
    return 0;
}
