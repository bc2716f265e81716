// The configuration file: its BIT header, checked and shown, and the pass that
// writes the whole file, header included, into the flash from address 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr std::uint32_t ImageBufferBytes = 8192;
static_assert((ImageBufferBytes & (ImageBufferBytes - 1)) == 0);

// One block of the file at a time; zero at start and never cleared, so the
// bytes behind a short block are what the block before left there.
extern std::array<std::uint8_t, ImageBufferBytes> ImageBuffer;
extern std::string ConfigFileName;
// The open configuration file, -1 while none is open.
extern int ConfigFile;

// Opens the named regular file for reading from its first byte, replacing an
// earlier open; false when it cannot. Writes nothing.
bool OpenImageFile(int& file, const std::string& name);

// A header text field at position: its 16-bit length, then the bytes, of which
// the first 255 count, NUL bytes dropped. position ends on the byte behind
// the field. Bytes past the buffer read as zero.
std::string ReadBitField(std::uint32_t& position);
// The two header checks; a failure writes its message and ends the program.
void CheckBitHeader();
// Writes "Looks like a BIT file" and the header fields.
void ShowBitHeader();

// Erases the flash, writes the file into it and starts the FPGA's configuration.
void WriteImage();
