#include "card_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void LockFailure(const std::string& path, std::uint16_t base, int error)
{
    std::printf("Can't lock the RT72 card at %03Xh (%s): %s\r\n", base, path.c_str(), std::strerror(error));
    std::fflush(stdout);
    std::exit(2);
}

} // namespace

void LockCard(int fd, const std::string& path, std::uint16_t base)
{
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            LockFailure(path, base, errno);
        std::printf("The RT72 card at %03Xh is in use by another program (%s is locked)\r\n", base, path.c_str());
        std::fflush(stdout);
        std::exit(2);
    }
}

void LockCardPort(std::uint16_t base)
{
    char path[64];
    std::snprintf(path, sizeof path, "/run/lock/rt72-%04X.lock", base);
    // The lock folder is writable by all: no link is followed, and a FIFO
    // planted there cannot block the open. An existing file is opened without
    // O_CREAT, which protected_regular refuses for another user's file there.
    constexpr int Flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path, Flags);
    if (fd < 0 && errno == ENOENT)
        fd = open(path, Flags | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) // another program made it meanwhile
        fd = open(path, Flags);
    if (fd < 0)
        LockFailure(path, base, errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        LockFailure(path, base, EINVAL);
    LockCard(fd, path, base);
}
