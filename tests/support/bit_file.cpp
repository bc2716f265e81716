/*
 * Puts BIT files together as byte strings. Fields made of key, length and bytes follow a fixed
 * preamble, and patterned data with a sync word comes last. The declared length can differ from
 * the real one, for damaged headers.
 */
#include "bit_file.h"

std::string BitFieldOfLength(char key, std::uint16_t declaredLength, const std::string& bytes)
{
    std::string field;
    if (key)
        field += key;
    field += static_cast<char>(declaredLength >> 8);
    field += static_cast<char>(declaredLength & 0xFF);
    return field + bytes;
}

std::string BitField(char key, const std::string& bytes)
{
    return BitFieldOfLength(key, static_cast<std::uint16_t>(bytes.size()), bytes);
}

std::string BitPreamble()
{
    return std::string("\x00\x09\x0F\xF0\x0F\xF0\x0F\xF0\x0F\xF0\x00\x00\x01", 13);
}

std::string BitFile(const std::string& design, const std::string& part, const std::string& date,
                    const std::string& time, std::uint32_t dataBytes)
{
    std::string file = BitPreamble() + BitField('a', design + '\0') + BitField('b', part + '\0') +
                       BitField('c', date + '\0') + BitField('d', time + '\0') + 'e';
    for (int shift = 24; shift >= 0; shift -= 8)
        file += static_cast<char>(dataBytes >> shift);
    std::string data(dataBytes, '\xFF');
    std::string sync = "\xAA\x99\x55\x66";
    // Without i / 251 the pattern would repeat every 256 bytes, and swapped pages would go
    // unnoticed.
    for (std::size_t i = 0; i < dataBytes; ++i)
        data[i] = i >= 8 && i < 12 ? sync[i - 8] : static_cast<char>((i * 7 + i / 251) & 0xFF);
    return file + data;
}

std::string BitFileOfSize(std::size_t bytes)
{
    auto header = [](std::uint32_t dataBytes) {
        return BitFile("sized", "3s250evq100", "2026/12/22", "10:00:00", dataBytes);
    };
    // The header's size does not depend on the data length, so an empty file measures it. Sizes
    // below it cut the header short.
    std::size_t headerBytes = header(0).size();
    std::string file = header(bytes > headerBytes ? static_cast<std::uint32_t>(bytes - headerBytes) : 0);
    file.resize(bytes);
    return file;
}
