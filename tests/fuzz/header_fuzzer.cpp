// Any first block of 0 to 8192 bytes through the BIT header walk. The walk
// must read nothing outside ImageBuffer (AddressSanitizer watches the
// buffer's edges) and show exactly what the header says.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image.h"

namespace {

int Console = -1;

// What the header says, read independently: fields of 16-bit length and
// bytes, at most 255 of them shown, NULs dropped, bytes past the block zero.
std::string Expected(const std::uint8_t* block, std::size_t size)
{
    auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? block[i] : 0; };
    std::string text = "Looks like a BIT file\r\n";
    std::size_t position = 14;
    for (const char* label : {"Design name: ", "Part name: ", "Design date: ", "Design time: "}) {
        std::size_t length = at(position) * 256u + at(position + 1);
        text += label;
        for (std::size_t i = 0; i < length && i < 255; ++i)
            if (at(position + 2 + i) != 0)
                text += static_cast<char>(at(position + 2 + i));
        text += "\r\n";
        position += 2 + length + 1;
    }
    std::uint32_t config = std::uint32_t(at(position)) << 24 | std::uint32_t(at(position + 1)) << 16 |
                           std::uint32_t(at(position + 2)) << 8 | at(position + 3);
    return text + "Config Length: " + std::to_string(static_cast<std::int32_t>(config)) + "\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > ImageBufferBytes)
        return -1;
    if (Console < 0) {
        // The loader writes to standard output; here that is a memory file.
        Console = memfd_create("console", 0);
        dup2(Console, STDOUT_FILENO);
    }
    ftruncate(STDOUT_FILENO, 0);
    lseek(STDOUT_FILENO, 0, SEEK_SET);

    // A first block as a read leaves it: the file's bytes, zero behind them.
    ImageBuffer.fill(0);
    if (size > 0)
        std::memcpy(ImageBuffer.data(), data, size);
    ShowBitHeader();

    std::string shown(static_cast<std::size_t>(lseek(STDOUT_FILENO, 0, SEEK_CUR)), '\0');
    if (pread(STDOUT_FILENO, shown.data(), shown.size(), 0) != static_cast<ssize_t>(shown.size()) ||
        shown != Expected(data, size))
        std::abort();
    return 0;
}
