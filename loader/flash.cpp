#include "flash.h"

#include <cstdlib>
#include <string>

#include "image.h"
#include "output.h"
#include "port.h"

namespace {

constexpr std::uint8_t ExpectedSignature = 0x10;

constexpr std::uint8_t ReadStatusCommand = 0x05;
constexpr std::uint8_t ReadSignatureCommand = 0xAB;
constexpr std::uint8_t WriteEnableCommand = 0x06;
constexpr std::uint8_t BulkEraseCommand = 0xC7;
constexpr std::uint8_t PageProgramCommand = 0x02;

// The slowest bulk erase of a 25-series part that 24 address bits can reach
// (128 Mbit) is specified at up to 250 s. A poll is 54 port accesses, and a
// port access takes at least about 0.5 us on an ISA or LPC bus, so a poll
// lasts at least 27 us and 250 s are at most some 9.3 million polls.
constexpr long BusyPollLimit = 10'000'000;

// Line levels always go out as whole bytes: FFh high, 00h low.
constexpr std::uint8_t High = 0xFF;
constexpr std::uint8_t Low = 0x00;

inline void ChipSelectHigh() { OutByte(BasePort + 3, High); }
inline void ChipSelectLow() { OutByte(BasePort + 3, Low); }
inline void DataOutHigh() { OutByte(BasePort + 4, High); }
inline void DataOutLow() { OutByte(BasePort + 4, Low); }
inline void ClockHigh() { OutByte(BasePort + 5, High); }
inline void ClockLow() { OutByte(BasePort + 5, Low); }
inline bool ReadDataIn() { return InByte(BasePort + 4) & 1; }

// SPI mode 0: the data line is set while the clock is low, the flash takes the
// bit on the rising edge; most significant bit first, clock left low.
void ShiftOutBits(std::uint32_t value, std::uint32_t mask)
{
    for (; mask != 0; mask >>= 1) {
        if (value & mask)
            DataOutHigh();
        else
            DataOutLow();
        ClockHigh();
        ClockLow();
    }
}

void ShiftOutByte(std::uint8_t value) { ShiftOutBits(value, 0x80); }

// Only bits 23 to 0 go out, high byte first.
void ShiftOutAddress(std::uint32_t address) { ShiftOutBits(address, 0x800000); }

// Each bit is sampled while the clock is low, before its own pulse: the flash
// moved it out on the falling edge before. The data line keeps its level.
std::uint8_t ShiftInByte()
{
    std::uint8_t result = 0;
    for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        if (ReadDataIn())
            result |= mask;
        ClockHigh();
        ClockLow();
    }
    return result;
}

// The chip select falls while the clock and the data line are low.
void BeginCommand()
{
    ChipSelectHigh();
    DataOutLow();
    ClockLow();
    ChipSelectLow();
}

// Erase and page program start inside the flash as the chip select rises.
void EndCommand()
{
    ChipSelectHigh();
    DataOutLow();
}

void BulkErase()
{
    WriteEnable();
    BeginCommand();
    ShiftOutByte(BulkEraseCommand);
    EndCommand();
    WaitWhileBusy();
}

} // namespace

std::uint8_t ReadStatus()
{
    BeginCommand();
    ShiftOutByte(ReadStatusCommand);
    std::uint8_t status = ShiftInByte();
    EndCommand();
    return status;
}

std::uint8_t ReadSignature()
{
    BeginCommand();
    ShiftOutByte(ReadSignatureCommand);
    ShiftOutAddress(0); // three dummy bytes
    std::uint8_t signature = ShiftInByte();
    EndCommand();
    return signature;
}

void WriteEnable()
{
    BeginCommand();
    ShiftOutByte(WriteEnableCommand);
    EndCommand();
}

void WaitWhileBusy()
{
    for (long polls = 0; polls < BusyPollLimit; ++polls)
        if ((ReadStatus() & 1) == 0)
            return;
    WriteLine();
    WriteLine("EEPROM still busy after " + std::to_string(BusyPollLimit) + " status polls - giving up");
    std::exit(2);
}

bool ProbeConfigured()
{
    bool answered = true;
    // All eight go out whatever the first ones gave; the last value left in
    // base+0 is always 7.
    for (std::uint16_t i = 0; i < 8; ++i) {
        OutWord(BasePort, i);
        if ((InWord(BasePort) & 7) != i)
            answered = false;
    }
    return answered;
}

void EraseFlash()
{
    OutWord(BasePort, RT72_FLASH_ACCESS_WORD);
    OutByte(BasePort + 1, 0xFF);
    OutByte(BasePort + 0, 0x00);
    OutByte(BasePort + 2, 0x00);
    ChipSelectHigh();
    DataOutLow();
    std::uint8_t signature = ReadSignature();
    if (signature != ExpectedSignature) {
        WriteText("Bad EEPROM ID, expected ");
        WriteHex(ExpectedSignature, 2);
        WriteText(" but got ");
        WriteHex(signature, 2);
        WriteLine();
        std::exit(2);
    }
    WriteText("About to erase EEPROM =>  ");
    BulkErase();
    WriteLine("EEPROM erased");
}

void ProgramPage(std::uint32_t address, std::uint16_t bufferOffset)
{
    WriteEnable();
    BeginCommand();
    ShiftOutByte(PageProgramCommand);
    ShiftOutAddress(address);
    // Callers pass page offsets inside the buffer; the mask keeps any other
    // offset inside it too.
    for (std::uint32_t i = 0; i < 256; ++i)
        ShiftOutByte(ImageBuffer[(bufferOffset + i) & (ImageBufferBytes - 1)]);
    EndCommand();
    WaitWhileBusy();
}

void StartConfiguration()
{
    ChipSelectHigh();
    DataOutLow();
    OutByte(BasePort + 0, 0xFF);
    OutByte(BasePort + 1, 0x00);
}
