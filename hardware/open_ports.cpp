/*
 * Obtains the ports in two steps, the card's lock and then the kernel's permission, and ends the
 * program if either fails.
 */
#include <sys/io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "card_lock.h"
#include "port_backend.h"

void OpenPorts(std::uint16_t first, std::uint16_t count)
{
    LockCardPort(first);
    if (ioperm(first, count, 1) == 0)
        return;
    // Saved first, as printf may change errno.
    int error = errno;
    // CR LF, as every line of both programs.
    std::printf("Can't get access to I/O ports %03Xh to %03Xh: %s%s\r\n", first, first + count - 1,
                std::strerror(error), error == EPERM ? " (run as root or with CAP_SYS_RAWIO)" : "");
    std::fflush(stdout);
    std::exit(2);
}
