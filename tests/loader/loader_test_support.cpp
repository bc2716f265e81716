/*
 * Builds the console text that a load is expected to print and runs ldrt72-sim inside the test's
 * scratch folder, where the image, card file and port trace of the run are kept.
 */
#include "loader_test_support.h"

#include <filesystem>

#include "bit_file.h"

std::string HeaderLines(const std::string& design, const std::string& part, const std::string& date,
                        const std::string& time, const std::string& length)
{
    return "Looks like a BIT file\r\nDesign name: " + design + "\r\nPart name: " + part + "\r\nDesign date: " + date +
           "\r\nDesign time: " + time + "\r\nConfig Length: " + length + "\r\n";
}

std::string Marks(std::size_t fileBytes)
{
    std::string marks;
    // Counts started blocks: 8192 bytes give one mark, 8193 give two, 0 give none.
    for (std::size_t done = 0; done < fileBytes; done += 8192)
        marks += "* ";
    return marks + "\r\n";
}

std::string SizedHeader(std::size_t fileBytes)
{
    // A file with no configuration data is all header, so its size is what to subtract. fileBytes
    // must not be smaller, or the unsigned difference wraps.
    std::size_t header = BitFile("sized", "3s250evq100", "2026/12/22", "10:00:00", 0).size();
    return HeaderLines("sized", "3s250evq100", "2026/12/22", "10:00:00", std::to_string(fileBytes - header));
}

bool HoldsSyncWord(const std::string& bytes) { return bytes.find("\xAA\x99\x55\x66") != std::string::npos; }

ProgramRun LoaderRun::Load(const std::string& bytes, std::vector<std::string> env)
{
    WriteFile(Image, bytes);
    return LoadFile(Image, std::move(env));
}

ProgramRun LoaderRun::LoadFile(const std::string& path, std::vector<std::string> env, const std::string& port)
{
    env.push_back("RT72SIM_CARD=" + Card);
    env.push_back("RT72SIM_TRACE=" + Trace);
    return RunProgram({ProgramPath("ldrt72-sim"), path, port}, env);
}

std::string LoaderRun::PrefillCard(char fill)
{
    // Every third byte takes bits 4 to 11 of its offset and the others keep fill: offset 48 holds
    // 03h, 49 and 50 hold fill.
    std::string content(FlashBytes, fill);
    for (std::size_t i = 0; i < content.size(); i += 3)
        content[i] = static_cast<char>(i >> 4);
    WriteFile(Card, content);
    return content;
}

void LoaderRun::OpenToOthers()
{
    // Adds to the folder's permissions and keeps the owner's; the execute bit is what lets others
    // reach files inside it.
    std::filesystem::permissions(Folder, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
}

void LoaderRun::TearDown()
{
    // After a failure the folder stays, so its files can be examined.
    if (!HasFailure())
        std::filesystem::remove_all(Folder);
}
