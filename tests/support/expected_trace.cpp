/*
 * Builds the expected port trace as text, one line per access, appended to Text in call order.
 * Single accesses make up bit triples, eight triples make a byte, and the flash commands place
 * their bytes between Begin and End. Nothing here clears Text, so the calls must come in the order
 * in which the accesses are expected.
 */
#include "expected_trace.h"

#include <cstdio>

namespace {

void Line(std::string& text, const char* kind, std::uint16_t port, unsigned value, int digits)
{
    char line[32];
    // The value is padded with zeros to the given digits: W8(4, 0xFF) with Base 300h gives "W8
    // 0304 FF".
    std::snprintf(line, sizeof line, "%s %04X %0*X\n", kind, port, digits, value);
    text += line;
}

} // namespace

void ExpectedTrace::W8(int offset, std::uint8_t value) { Line(Text, "W8", std::uint16_t(Base + offset), value, 2); }
void ExpectedTrace::R8(int offset, std::uint8_t value) { Line(Text, "R8", std::uint16_t(Base + offset), value, 2); }
void ExpectedTrace::W16(int offset, std::uint16_t value) { Line(Text, "W16", std::uint16_t(Base + offset), value, 4); }
void ExpectedTrace::R16(int offset, std::uint16_t value) { Line(Text, "R16", std::uint16_t(Base + offset), value, 4); }

void ExpectedTrace::BitTriple(bool bit)
{
    W8(4, bit ? 0xFF : 0x00);
    W8(5, 0xFF);
    W8(5, 0x00);
}

void ExpectedTrace::ReadTriple(bool bit)
{
    R8(4, bit ? 0x01 : 0x00);
    W8(5, 0xFF);
    W8(5, 0x00);
}

void ExpectedTrace::SendByte(std::uint8_t value)
{
    // Highest bit first: ABh goes out as 1, 0, 1, 0, 1, 0, 1, 1.
    for (int bit = 7; bit >= 0; --bit)
        BitTriple((value >> bit) & 1);
}

void ExpectedTrace::ReceiveByte(std::uint8_t value)
{
    for (int bit = 7; bit >= 0; --bit)
        ReadTriple((value >> bit) & 1);
}

void ExpectedTrace::Begin()
{
    W8(3, 0xFF);
    W8(4, 0x00);
    W8(5, 0x00);
    W8(3, 0x00);
}

void ExpectedTrace::End()
{
    W8(3, 0xFF);
    W8(4, 0x00);
}

void ExpectedTrace::Probe(bool designUp)
{
    for (std::uint16_t i = 0; i < 8; ++i) {
        W16(0, i);
        R16(0, designUp ? i : 0xFFFF);
    }
}

void ExpectedTrace::Preparation(std::uint16_t flashAccessWord)
{
    W16(0, flashAccessWord);
    W8(1, 0xFF);
    W8(0, 0x00);
    W8(2, 0x00);
    W8(3, 0xFF);
    W8(4, 0x00);
}

void ExpectedTrace::Signature(std::uint8_t signature)
{
    Begin();
    SendByte(0xAB);
    for (int i = 0; i < 24; ++i)
        BitTriple(false);
    ReceiveByte(signature);
    End();
}

void ExpectedTrace::WriteEnable()
{
    Begin();
    SendByte(0x06);
    End();
}

void ExpectedTrace::Polls(int busyPolls)
{
    // Runs busyPolls + 1 times, each poll in its own frame: 2 gives 03h, 03h, 00h, and 0 gives one
    // ready poll.
    for (int i = 0; i <= busyPolls; ++i) {
        Begin();
        SendByte(0x05);
        ReceiveByte(i < busyPolls ? 0x03 : 0x00);
        End();
    }
}

void ExpectedTrace::BulkErase(int busyPolls)
{
    WriteEnable();
    Begin();
    SendByte(0xC7);
    End();
    Polls(busyPolls);
}

void ExpectedTrace::PageProgram(std::uint32_t address, const std::string& page, int busyPolls)
{
    WriteEnable();
    Begin();
    SendByte(0x02);
    // The low 24 bits of the address follow the command, highest first, in the same frame as the
    // data.
    for (int bit = 23; bit >= 0; --bit)
        BitTriple((address >> bit) & 1);
    for (char byte : page)
        SendByte(static_cast<std::uint8_t>(byte));
    End();
    Polls(busyPolls);
}

void ExpectedTrace::Release()
{
    W8(3, 0xFF);
    W8(4, 0x00);
    W8(0, 0xFF);
    W8(1, 0x00);
}
