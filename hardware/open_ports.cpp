#include <sys/io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port_backend.h"

void OpenPorts(std::uint16_t first, std::uint16_t count)
{
    if (ioperm(first, count, 1) == 0)
        return;
    int error = errno;
    // Written with CR LF like every other line of both programs; the viewer has
    // not touched the terminal yet when it gets here.
    std::printf("Can't get access to I/O ports %03Xh to %03Xh: %s%s\r\n", first, first + count - 1,
                std::strerror(error), error == EPERM ? " (run as root or with CAP_SYS_RAWIO)" : "");
    std::fflush(stdout);
    std::exit(2);
}
