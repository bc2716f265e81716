// Preloaded into a program under test: every read of a regular file from
// the offset RT72TEST_READ_FAILS_AT on fails with EIO, as a failing disk would.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" ssize_t read(int fd, void* buffer, size_t bytes)
{
    using ReadFunction = ssize_t (*)(int, void*, size_t);
    static ReadFunction realRead = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    static const char* failAt = std::getenv("RT72TEST_READ_FAILS_AT");
    struct stat info;
    if (failAt && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lseek(fd, 0, SEEK_CUR) >= std::atol(failAt)) {
        errno = EIO;
        return -1;
    }
    return realRead(fd, buffer, bytes);
}
