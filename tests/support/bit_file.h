// Hand-made BIT files for the tests, byte by byte.
#pragma once

#include <cstdint>
#include <string>

// A header field: key byte (none when 0), 16-bit length, the bytes as given.
std::string BitField(char key, const std::string& bytes);
std::string BitFieldOfLength(char key, std::uint16_t declaredLength, const std::string& bytes);

// The fixed opening of a BIT file: 00 09, nine bytes, 00 01 and the key 'a'
// (the key is part of the design name field that follows, so it is left out).
std::string BitPreamble();

// A whole header with the given texts (NUL-terminated as the vendor's tools
// write them) and configuration length, then `dataBytes` bytes of
// configuration data that hold the sync word AA 99 55 66.
std::string BitFile(const std::string& design, const std::string& part, const std::string& date,
                    const std::string& time, std::uint32_t dataBytes);

// A BIT file of exactly `bytes` bytes: a good header, then data whose every
// byte depends on its offset, cut or padded to size.
std::string BitFileOfSize(std::size_t bytes);
