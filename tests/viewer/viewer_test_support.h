// What the viewer's tests share: a scratch card with or without a design, its
// settings, and the lines and texts the viewer and the card leave.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_program.h"

inline const std::string Header = "Counter     Count     \r\n";
inline const std::string AnsiClear = "\x1b[H\x1b[2J";

// Port trace lines as the simulated card writes them.
std::string W16(std::uint16_t port, std::uint16_t value);
std::string R16(std::uint16_t port, std::uint16_t value);
// The eighteen writes that start the counters, as the card's register map
// gives them.
std::string SetUpTrace(std::uint16_t base);

class ViewerCard : public testing::Test {
protected:
    // A passing test leaves no card or trace behind.
    void TearDown() override;

    std::string Folder = ScratchFolder();
    std::string Card = Folder + "/card.flash";
    std::string Trace = Folder + "/trace.txt";

    // The card file, its flash holding a bitstream (a design runs) or erased.
    void MakeCard(bool bitstream = true);
    // RT72SIM_ settings for this card at base 300h; counts as RT72SIM_COUNTS
    // when not empty.
    std::vector<std::string> Settings(const std::string& counts = {});
    // In this process: the settings, with the card's address set to base.
    void UseSettings(const std::string& counts, std::uint16_t base = 0x300);
    // Those, then the card's power-up with the viewer's ports granted, then
    // the counters' set-up.
    void PowerUp(const std::string& counts, std::uint16_t base = 0x300);
};
