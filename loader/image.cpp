#include "image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "flash.h"
#include "output.h"

std::array<std::uint8_t, ImageBufferBytes> ImageBuffer{};
std::string ConfigFileName;
int ConfigFile = -1;

namespace {

// 24 address bits reach 16 MiB; a longer file would wrap onto page 0.
constexpr off_t LargestImage = 16 * 1024 * 1024;

// Where the read position stands in ConfigFile.
off_t FilePosition;

std::uint8_t HeaderByte(std::uint32_t position)
{
    return position < ImageBufferBytes ? ImageBuffer[position] : 0;
}

bool AtEndOfFile()
{
    struct stat info;
    if (fstat(ConfigFile, &info) != 0)
        RuntimeError(errno, "end-of-file test");
    return FilePosition >= info.st_size;
}

// Fills ImageBuffer from offset 0 with up to a whole block; fewer bytes only
// at the end of the file.
std::uint32_t ReadBlock()
{
    std::uint32_t filled = 0;
    while (filled < ImageBufferBytes) {
        ssize_t got = read(ConfigFile, ImageBuffer.data() + filled, ImageBufferBytes - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RuntimeError(errno, "file read");
        if (got == 0)
            break;
        filled += static_cast<std::uint32_t>(got);
    }
    FilePosition += filled;
    return filled;
}

void RefuseOversizedImage()
{
    struct stat info;
    if (fstat(ConfigFile, &info) != 0)
        RuntimeError(errno, "file size test");
    if (info.st_size > LargestImage) {
        WriteLine("Configuration file is larger than the 16 MiB that the EEPROM's 24-bit addresses reach");
        std::exit(2);
    }
}

void WriteBlockPages(std::uint32_t bytes, std::uint32_t& address)
{
    for (std::uint32_t offset = 0; offset < bytes; offset += 256) {
        ProgramPage(address, static_cast<std::uint16_t>(offset));
        address += 256;
    }
}

} // namespace

bool OpenImageFile(int& file, const std::string& name)
{
    if (file >= 0)
        close(file);
    FilePosition = 0;
    // Non-blocking, so that naming a FIFO cannot hang the open; only a
    // regular file is a configuration file.
    file = open(name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        file = -1;
        return false;
    }
    return true;
}

std::string ReadBitField(std::uint32_t& position)
{
    std::uint32_t length = HeaderByte(position) * 256u + HeaderByte(position + 1);
    position += 2;
    std::string text;
    for (std::uint32_t i = 0; i < length && i < 255; ++i)
        if (std::uint8_t byte = HeaderByte(position + i); byte != 0)
            text += static_cast<char>(byte);
    // A field longer than 255 bytes still ends where its length says.
    position += length;
    return text;
}

void CheckBitHeader()
{
    if (ImageBuffer[0] != 0x00 || ImageBuffer[1] != 0x09)
        FatalError("This program only works with Xilix BIT files");
    if (ImageBuffer[11] != 0x00 || ImageBuffer[12] != 0x01 || ImageBuffer[13] != 0x61) {
        WriteLine("Looks like a BIT file");
        WriteLine("Invalid bitfile header!");
        std::exit(2);
    }
}

void ShowBitHeader()
{
    WriteLine("Looks like a BIT file");
    std::uint32_t position = 14;
    for (const char* label : {"Design name: ", "Part name: ", "Design date: ", "Design time: "}) {
        WriteText(label);
        WriteLine(ReadBitField(position));
        ++position; // the key byte of the next field
    }
    std::uint32_t length = std::uint32_t(HeaderByte(position)) << 24 | std::uint32_t(HeaderByte(position + 1)) << 16 |
                           std::uint32_t(HeaderByte(position + 2)) << 8 | HeaderByte(position + 3);
    WriteLine("Config Length: " + std::to_string(static_cast<std::int32_t>(length)));
}

// The header is read and checked before the flash is touched, so that a file
// that is no BIT file leaves the card's flash as it was. The output keeps its
// order: erase line, empty line, header, one mark per block.
void WriteImage()
{
    if (!OpenImageFile(ConfigFile, ConfigFileName)) {
        WriteLine("Can't open configuration file");
        std::exit(2);
    }
    RefuseOversizedImage();
    bool empty = AtEndOfFile();
    std::uint32_t bytes = 0;
    if (!empty) {
        bytes = ReadBlock();
        CheckBitHeader();
    }

    EraseFlash();
    WriteLine();
    std::uint32_t address = 0;
    if (!empty) {
        ShowBitHeader();
        // The first block is already in the buffer; the end test comes before
        // every further read.
        while (true) {
            WriteText("* ");
            WriteBlockPages(bytes, address);
            if (AtEndOfFile())
                break;
            bytes = ReadBlock();
        }
    }
    WriteLine();
    StartConfiguration();
}
