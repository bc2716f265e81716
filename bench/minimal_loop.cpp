/*
 * Repeats the loader's port sequences with a fixed base and few calls. A page goes out as write
 * enable, then the program command with 24 address bits and 256 data bytes, then one status read.
 * Each bit is a data level followed by a clock pulse, most significant bit first.
 */
#include "minimal_loop.h"

#include "port.h"

namespace {

constexpr std::uint16_t Base = 0x300;

inline void Bit(bool level)
{
    OutByte(Base + 4, level ? 0xFF : 0x00);
    OutByte(Base + 5, 0xFF);
    OutByte(Base + 5, 0x00);
}

inline void Frame(std::uint8_t opcode)
{
    OutByte(Base + 3, 0xFF);
    OutByte(Base + 4, 0x00);
    OutByte(Base + 5, 0x00);
    OutByte(Base + 3, 0x00);
    for (int i = 7; i >= 0; --i)
        Bit((opcode >> i) & 1);
}

inline void Deselect()
{
    OutByte(Base + 3, 0xFF);
    OutByte(Base + 4, 0x00);
}

} // namespace

void MinimalPage(std::uint32_t address, const std::uint8_t* data)
{
    Frame(0x06);
    Deselect();
    Frame(0x02);
    for (int i = 23; i >= 0; --i)
        Bit((address >> i) & 1);
    for (int byte = 0; byte < 256; ++byte)
        for (int i = 7; i >= 0; --i)
            Bit((data[byte] >> i) & 1);
    Deselect();
    Frame(0x05);
    // The status bits are clocked in but dropped, so the poll is not repeated.
    for (int i = 0; i < 8; ++i) {
        InByte(Base + 4);
        OutByte(Base + 5, 0xFF);
        OutByte(Base + 5, 0x00);
    }
    Deselect();
}

bool MinimalProbe()
{
    bool answered = true;
    for (std::uint16_t i = 0; i < 8; ++i) {
        OutWord(Base, i);
        // Plain &= has no early exit, so all eight values go out.
        answered &= (InWord(Base) & 7) == i;
    }
    return answered;
}
