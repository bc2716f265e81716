#include "card_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "card_lock.h"
#include "settings.h"

namespace {

[[noreturn]] void CardFileFailure(const std::string& path, const char* what)
{
    SimFailure("card file " + path + ": " + what + ": " + std::strerror(errno));
}

// The card powered up last; powering up again (tests do) lets go of it first.
int CardFd = -1;
void* CardMemory = MAP_FAILED;
std::size_t CardBytes;

void ReleaseCardFile()
{
    if (CardMemory != MAP_FAILED)
        munmap(CardMemory, CardBytes);
    if (CardFd >= 0)
        close(CardFd);
    CardMemory = MAP_FAILED;
    CardFd = -1;
}

} // namespace

std::uint8_t* MapCardFile(const std::string& path, std::uint32_t bytes, std::uint16_t base)
{
    ReleaseCardFile();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        CardFileFailure(path, "cannot open");
    // The card file is the card: one program at a time, as on the real one.
    // The descriptor stays open, holding the lock, until the program ends.
    LockCard(fd, path, base);
    struct stat info;
    if (fstat(fd, &info) != 0)
        CardFileFailure(path, "cannot read its size");
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        CardFileFailure(path, "not a regular file");
    }
    bool fresh = info.st_size == 0;
    // A card file of another size belongs to another flash; refuse rather
    // than cut off or invent what it holds.
    if (!fresh && info.st_size != static_cast<off_t>(bytes))
        SimFailure("card file " + path + " holds " + std::to_string(info.st_size) + " bytes, but the flash has " +
                   std::to_string(bytes) + " (RT72SIM_FLASH_BYTES)");
    if (fresh && ftruncate(fd, bytes) != 0)
        CardFileFailure(path, "cannot size it");
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        CardFileFailure(path, "cannot map it");
    if (fresh)
        std::memset(memory, 0xFF, bytes);
    CardFd = fd;
    CardMemory = memory;
    CardBytes = bytes;
    return static_cast<std::uint8_t*>(memory);
}
