// Real port instructions. Inline, so that each line change of the bit-banged
// flash protocol compiles to a single in/out instruction.
#pragma once

#include <cstdint>

inline void OutByte(std::uint16_t port, std::uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

inline std::uint8_t InByte(std::uint16_t port)
{
    std::uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void OutWord(std::uint16_t port, std::uint16_t value)
{
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

inline std::uint16_t InWord(std::uint16_t port)
{
    std::uint16_t value;
    asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// Asks the kernel for exactly these ports (ioperm); on refusal writes one line
// naming the range and the reason, and ends the program with exit status 2.
void OpenPorts(std::uint16_t first, std::uint16_t count);
