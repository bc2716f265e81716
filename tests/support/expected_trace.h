// The port trace the loader must leave, built from the flash protocol as
// written down for the card (bit triples, read triples, command frames), not
// from the loader's code. Lines are in the simulated card's trace form.
#pragma once

#include <cstdint>
#include <string>

struct ExpectedTrace {
    std::uint16_t Base = 0x300;
    std::string Text;

    void W8(int offset, std::uint8_t value);
    void R8(int offset, std::uint8_t value);
    void W16(int offset, std::uint16_t value);
    void R16(int offset, std::uint16_t value);

    // base+4 the bit, then base+5 FFh, 00h.
    void BitTriple(bool bit);
    // A read of base+4 giving the bit, then base+5 FFh, 00h.
    void ReadTriple(bool bit);
    void SendByte(std::uint8_t value);
    void ReceiveByte(std::uint8_t value);
    void Begin();
    void End();

    void Probe(bool designUp);
    void Preparation(std::uint16_t flashAccessWord);
    void Signature(std::uint8_t signature);
    void WriteEnable();
    // busyPolls polls that read busy (status 03h: busy, write enabled), then one that reads ready.
    void Polls(int busyPolls);
    void BulkErase(int busyPolls);
    void PageProgram(std::uint32_t address, const std::string& page, int busyPolls);
    void Release();
};
