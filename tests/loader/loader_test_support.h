// What the loader's process tests share: a scratch card, the file to load,
// and the lines the loader writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

constexpr std::size_t FlashBytes = 2 * 1024 * 1024;

inline const std::string EraseLines = "About to erase EEPROM =>  EEPROM erased\r\n\r\n";
inline const std::string Complete = "EEPROM write complete - configuration started... \r\n";
inline const std::string Success = "Configuration successful!\r\n";
inline const std::string Failed = "\aConfiguration failed!\r\n";

std::string HeaderLines(const std::string& design, const std::string& part, const std::string& date,
                        const std::string& time, const std::string& length);
// The header lines of BitFileOfSize(fileBytes).
std::string SizedHeader(std::size_t fileBytes);
// One mark per block of 8192 bytes, then the line end.
std::string Marks(std::size_t fileBytes);
bool HoldsSyncWord(const std::string& bytes);

class LoaderRun : public testing::Test {
protected:
    // A passing test leaves no card, trace or image behind.
    void TearDown() override;

    std::string Folder = ScratchFolder();
    std::string Card = Folder + "/card.flash";
    std::string Trace = Folder + "/trace.txt";
    std::string Image = Folder + "/image.bit";

    // Writes bytes as the image and runs ldrt72-sim on it at port 300.
    ProgramRun Load(const std::string& bytes, std::vector<std::string> env = {});
    ProgramRun LoadFile(const std::string& path, std::vector<std::string> env = {}, const std::string& port = "300");
    // A card that already holds something: every byte its offset's pattern.
    std::string PrefillCard(char fill = 0);
    std::string Flash() { return ReadFile(Card); }
    // Lets an unprivileged user read the image in the folder.
    void OpenToOthers();
};
