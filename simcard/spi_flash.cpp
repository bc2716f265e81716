#include "spi_flash.h"

#include <cstring>

#include "settings.h"
#include "vcd.h"

namespace {

constexpr std::uint8_t WriteEnableCommand = 0x06;
constexpr std::uint8_t WriteDisableCommand = 0x04;
constexpr std::uint8_t ReadStatusCommand = 0x05;
constexpr std::uint8_t ReadDataCommand = 0x03;
constexpr std::uint8_t PageProgramCommand = 0x02;
constexpr std::uint8_t BulkEraseCommand = 0xC7;
constexpr std::uint8_t ReadSignatureCommand = 0xAB;

std::uint8_t* Cells;
std::uint32_t CellCount;
std::uint8_t Signature;
std::int64_t BusyPollsPerOperation;
// Faults: the operation from which on the part stays busy, and a byte whose
// bits stay at 0 through every erase, with what it should hold.
std::int64_t OperationsBeforeStuck;
std::int64_t BadCell;
std::uint8_t BadCellShouldHold;

// Pin levels as last driven.
bool SelectLevel = true;
bool ClockLevel;
bool DataInLevel;
bool DataOutLevel = true;

// The command being clocked in since the chip select fell.
std::uint32_t BitsIn;
std::uint8_t ShiftIn;
std::uint8_t Opcode;
std::uint32_t Address;
std::uint32_t DataBytes;
std::uint8_t PageLatch[256];
bool Ignored;
// Bits clocked in before the reply starts; 0 when the command has none.
std::uint32_t ReplyFrom;

bool WriteEnableLatch;
std::int64_t BusyPollsLeft;

// Released when deselected (pulled up), else the reply's bits.
void DriveDataOut(bool high)
{
    DataOutLevel = high;
    if (Dumping)
        VcdLevel(DataOutLine, high);
}

bool Busy() { return BusyPollsLeft != 0; }

std::uint8_t Status() { return static_cast<std::uint8_t>((Busy() ? 0x01 : 0) | (WriteEnableLatch ? 0x02 : 0)); }

void StartBusy()
{
    BusyPollsLeft = BusyPollsPerOperation;
    if (OperationsBeforeStuck == 0)
        BusyPollsLeft = Forever;
    else if (OperationsBeforeStuck > 0)
        --OperationsBeforeStuck;
    // The latch drops when the operation ends.
    if (!Busy())
        WriteEnableLatch = false;
}

void CountStatusPoll()
{
    if (BusyPollsLeft > 0 && --BusyPollsLeft == 0)
        WriteEnableLatch = false;
}

std::uint8_t ReplyByte(std::uint32_t index)
{
    switch (Opcode) {
    case ReadStatusCommand:
        return Status();
    case ReadSignatureCommand:
        return Signature;
    default: // Read Data runs on through the whole part and wraps at its end.
        return Cells[(Address + index) & (CellCount - 1)];
    }
}

void TakeByte(std::uint8_t value)
{
    std::uint32_t index = BitsIn / 8 - 1;
    if (index == 0) {
        Opcode = value;
        // A busy part answers nothing but Read Status.
        Ignored = Busy() && Opcode != ReadStatusCommand;
        ReplyFrom = 0;
        if (Opcode == ReadStatusCommand)
            ReplyFrom = 8;
        else if (Opcode == ReadSignatureCommand || Opcode == ReadDataCommand)
            ReplyFrom = 32;
        return;
    }
    if (index <= 3) {
        Address = (Address << 8 | value) & 0xFFFFFF;
        return;
    }
    if (Opcode == PageProgramCommand) {
        // The page latch takes the bytes from the address' place in the page
        // on and wraps inside it; past 256 bytes the latest ones count.
        PageLatch[(Address + DataBytes) & 0xFF] = value;
        ++DataBytes;
    }
}

// The chip select has risen: erase and program run only now, and only when
// the command was a whole number of bytes.
void FinishCommand()
{
    if (BitsIn < 8 || Ignored)
        return;
    bool wholeBytes = BitsIn % 8 == 0;
    switch (Opcode) {
    case WriteEnableCommand:
        if (BitsIn == 8)
            WriteEnableLatch = true;
        break;
    case WriteDisableCommand:
        if (BitsIn == 8)
            WriteEnableLatch = false;
        break;
    case ReadStatusCommand:
        CountStatusPoll();
        break;
    case BulkEraseCommand:
        if (BitsIn == 8 && WriteEnableLatch) {
            std::memset(Cells, 0xFF, CellCount);
            if (BadCell >= 0) {
                Cells[BadCell] = 0x00;
                BadCellShouldHold = 0xFF;
            }
            StartBusy();
        }
        break;
    case PageProgramCommand:
        if (wholeBytes && DataBytes > 0 && WriteEnableLatch) {
            // NOR cells: programming only clears bits.
            std::uint32_t page = (Address & ~0xFFu) & (CellCount - 1);
            for (std::uint32_t i = 0; i < 256; ++i)
                Cells[page + i] &= PageLatch[i];
            if (BadCell >= 0 && (BadCell & ~0xFF) == page)
                BadCellShouldHold &= PageLatch[BadCell & 0xFF];
            StartBusy();
        }
        break;
    default:
        break;
    }
}

} // namespace

void FlashPowerUp(std::uint8_t* memory, const SimSettings& settings)
{
    Cells = memory;
    CellCount = settings.FlashBytes;
    Signature = settings.Signature;
    BusyPollsPerOperation = settings.BusyPolls;
    OperationsBeforeStuck = settings.StuckAfter;
    BadCell = settings.BadCell;
    if (BadCell >= 0)
        BadCellShouldHold = Cells[BadCell];
    SelectLevel = true;
    ClockLevel = false;
    DataInLevel = false;
    DataOutLevel = true;
    WriteEnableLatch = false;
    BusyPollsLeft = 0;
    if (!settings.VcdFile.empty())
        VcdOpen(settings.VcdFile, {SelectLevel, ClockLevel, DataInLevel, DataOutLevel});
}

void FlashSelect(bool high)
{
    if (high == SelectLevel)
        return;
    SelectLevel = high;
    if (Dumping)
        VcdLevel(ChipSelectLine, high);
    if (high) {
        FinishCommand();
        DriveDataOut(true);
        return;
    }
    BitsIn = 0;
    Address = 0;
    DataBytes = 0;
    Ignored = false;
    ReplyFrom = 0;
    std::memset(PageLatch, 0xFF, sizeof PageLatch);
}

void FlashClock(bool high)
{
    if (high == ClockLevel)
        return;
    ClockLevel = high;
    if (Dumping)
        VcdLevel(ClockLine, high);
    if (SelectLevel)
        return;
    if (high) {
        ShiftIn = static_cast<std::uint8_t>(ShiftIn << 1 | (DataInLevel ? 1 : 0));
        if (++BitsIn % 8 == 0)
            TakeByte(ShiftIn);
        return;
    }
    // Falling edge: the reply's next bit goes out.
    if (ReplyFrom != 0 && !Ignored && BitsIn >= ReplyFrom) {
        std::uint32_t bit = BitsIn - ReplyFrom;
        DriveDataOut((ReplyByte(bit / 8) >> (7 - bit % 8)) & 1);
    }
}

void FlashDataIn(bool high)
{
    DataInLevel = high;
    if (Dumping)
        VcdLevel(DataInLine, high);
}

bool FlashHoldsWhatWasWritten() { return BadCell < 0 || Cells[BadCell] == BadCellShouldHold; }

bool FlashDataOut() { return DataOutLevel; }
