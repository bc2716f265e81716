/*
 * Pushes a buffer out to a descriptor, going on after short or interrupted writes.
 */
#include "dump_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "settings.h"

void FlushDump(int fd, const char* buffer, std::size_t& used, bool& active, const char* name)
{
    std::size_t done = 0;
    while (done < used) {
        ssize_t written = write(fd, buffer + done, used - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // TraceFlush runs again at exit without checking its flag; the zero count leaves it
            // nothing to write.
            used = 0;
            active = false;
            SimFailure(std::string(name) + ": cannot write: " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(written);
    }
    used = 0;
}
