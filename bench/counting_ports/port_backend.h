// A port backend for measuring the loader's own cost: each access only folds
// its port and value into a sink, about as cheap as a real port instruction
// is to issue, without the bus. The same inline functions serve the loader
// and the hand-written loop it is compared with.
#pragma once

#include <cstdint>

extern std::uint32_t PortSink;
extern std::uint64_t PortAccesses;
extern std::uint16_t LastWord;

inline void OutByte(std::uint16_t port, std::uint8_t value)
{
    PortSink = PortSink * 31 + port + value;
    ++PortAccesses;
}

// The flash is never busy.
inline std::uint8_t InByte(std::uint16_t port)
{
    PortSink = PortSink * 31 + port;
    ++PortAccesses;
    return 0;
}

inline void OutWord(std::uint16_t port, std::uint16_t value)
{
    OutByte(port, static_cast<std::uint8_t>(value));
    LastWord = value;
}

// The design hands back what was written: every probe is answered.
inline std::uint16_t InWord(std::uint16_t port)
{
    InByte(port);
    return LastWord;
}

inline void OpenPorts(std::uint16_t, std::uint16_t) {}
