// The loader run end to end on the simulated card: what it writes, its exit
// status, the port trace and what the flash holds afterwards.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bit_file.h"
#include "expected_trace.h"
#include "loader_test_support.h"

namespace {

// Builds the image of one flash page: up to `bytes` bytes of the file from `start`, filled up with
// NULs to 256. For a 300-byte file, Page(file, 256, 44) gives bytes 256 to 299 and 212 NULs.
// `start` must not lie beyond the end of the file, or substr throws.
std::string Page(const std::string& file, std::size_t start, std::size_t bytes = 256)
{
    std::string page = file.substr(start, bytes);
    page.resize(256, '\0');
    return page;
}

// Later tests compare the loader with what ExpectedTrace builds, so the builder itself is held
// here to literal counts. Without them a mistake in the builder would look like one in the loader.
TEST(ExpectedTrace, AgreesWithTheProtocolsFigures)
{
    // Counts the lines that begin with `kind`; a hit further inside a line is passed over. The
    // ++at steps past the last hit, without which find would return the same place forever.
    auto count = [](const std::string& text, const char* kind) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find(kind, at)) != std::string::npos; ++at)
            if (at == 0 || text[at - 1] == '\n')
                ++n;
        return n;
    };
    ExpectedTrace page;
    page.PageProgram(0, std::string(256, '\x5A'), -1); // no poll
    EXPECT_EQ(count(page.Text, "W"), 6276u);
    EXPECT_EQ(count(page.Text, "R"), 0u);
    ExpectedTrace poll;
    poll.Polls(0);
    EXPECT_EQ(count(poll.Text, "W"), 46u);
    // The answer is one byte, and each port read brings in one bit of it.
    EXPECT_EQ(count(poll.Text, "R"), 8u);
    ExpectedTrace signature;
    signature.Signature(0x10);
    EXPECT_EQ(count(signature.Text, "W"), 118u);
    EXPECT_EQ(count(signature.Text, "R"), 8u);
}

TEST_F(LoaderRun, WritesAShortFileWithExactlyTheProtocolsPortAccesses)
{
    std::string file = BitFileOfSize(300);
    ProgramRun run = Load(file);

    EXPECT_EQ(run.Output, EraseLines + SizedHeader(300) + Marks(300) + Complete + Success);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Errors, "");

    // The card's defaults: one busy poll after each erase and page, three
    // probes before the new design answers.
    ExpectedTrace trace;
    // This probe comes before anything else and finds no design running, so the output above has
    // no line about a configured card.
    trace.Probe(false);
    trace.Preparation(RT72_FLASH_ACCESS_WORD);
    trace.Signature(0x10);
    trace.BulkErase(1);
    trace.PageProgram(0, Page(file, 0), 1);
    // Only 44 bytes of the file are left for the second page, but a full 256 bytes are sent, the
    // last 212 of them zero.
    trace.PageProgram(256, Page(file, 256, 44), 1);
    // The release has to come before the closing probes, since the card runs no design while the
    // PC holds the flash.
    trace.Release();
    for (int i = 0; i < 3; ++i)
        trace.Probe(false);
    trace.Probe(true);
    // The comparison sits inside EXPECT_TRUE because EXPECT_EQ would print both long texts on a
    // mismatch; the message names the trace file instead.
    EXPECT_TRUE(ReadFile(Trace) == trace.Text) << "the trace differs; it is in " << Trace;

    // The two pages cover 300 + 212 = 512 bytes; from address 512 on the flash must read FF, as
    // the erase left it.
    std::string expected = file + std::string(212, '\0');
    expected.resize(FlashBytes, '\xFF');
    EXPECT_TRUE(Flash() == expected);
}

// The parameter is the size of the file in bytes.
class FlashContent : public LoaderRun, public testing::WithParamInterface<std::size_t> {};

// Byte k of the file lands at flash address k; the last page is written whole
// with what the block buffer holds behind the file's end; the rest is erased.
TEST_P(FlashContent, HoldsTheFileAndTheLastPagesTail)
{
    std::size_t bytes = GetParam();
    std::string file = BitFileOfSize(bytes);
    // Old content is needed to prove the erase: on a fresh card the bytes behind the file would
    // read FF even if nothing had been erased.
    PrefillCard();
    ProgramRun run = Load(file, {"RT72SIM_CONFIG_PROBES=0"});

    std::string expected = file;
    // Start of the 8192-byte block that holds the file's last byte: 8192 bytes give 8191 / 8192 *
    // 8192 = 0, and 8193 give 8192. Zero is handled apart because bytes - 1 would wrap around in
    // the unsigned type.
    std::size_t lastBlock = bytes == 0 ? 0 : (bytes - 1) / 8192 * 8192;
    // Rounds up to whole pages: 300 gives 512, 8193 gives 8448, and 8192 stays as it is.
    std::size_t pageEnd = (bytes + 255) / 256 * 256;
    // The block buffer is reused, so behind a short last block it still holds the block before,
    // and the expected byte is the one 8192 places earlier. With 8193 bytes, addresses 8193 to
    // 8447 hold file[1] to file[255]. In the first block nothing was read before, so the tail is
    // zero.
    for (std::size_t k = bytes; k < pageEnd; ++k)
        expected += lastBlock == 0 ? '\0' : file[k - 8192];
    expected.resize(FlashBytes, '\xFF');
    std::string flash = Flash();
    // An assertion rather than an expectation, because the loop below indexes both strings up to
    // FlashBytes.
    ASSERT_EQ(flash.size(), FlashBytes);
    for (std::size_t i = 0; i < FlashBytes; ++i)
        ASSERT_EQ(flash[i], expected[i]) << "at flash address " << i;

    if (bytes == 0) {
        // No block is read: no header and no mark; the erased flash holds no design.
        EXPECT_EQ(run.Output, EraseLines + "\r\n" + Complete + Failed);
        // An empty file is not refused beforehand: the flash is erased first, and the failure
        // shows only when no design comes up.
        EXPECT_EQ(run.ExitStatus, 2);
    } else {
        EXPECT_EQ(run.Output, EraseLines + SizedHeader(bytes) + Marks(bytes) + Complete + Success);
        EXPECT_EQ(run.ExitStatus, 0);
    }
}

// The sizes sit around the block limit: 8191 leaves one tail byte, 8192 none, and 8193 starts a
// second block with a single byte. 3 * 8192 + 100 ends in a partly filled block whose page tail is
// 156 bytes of the block before; 5 * 8192 is whole blocks only.
INSTANTIATE_TEST_SUITE_P(FileSizes, FlashContent,
                         testing::Values(0, 300, 8191, 8192, 8193, 3 * 8192 + 100, 5 * 8192));

struct HeaderCase {
    const char* Name;
    std::string Header;  // the file up to and including the configuration length
    std::string Shown;   // the header lines the loader writes
};

// The end of a small good file: key 'e', the length 16, then 16 bytes of data made of four FF, the
// sync word and eight spaces. Tail.substr(5) drops the key and the length, for cases that bring
// their own. The explicit sizes keep the NUL bytes, at which a plain literal would end.
const std::string Tail = "e" + std::string("\x00\x00\x00\x10", 4) + std::string(4, '\xFF') + "\xAA\x99\x55\x66" + std::string(8, '\x20');

// Everything in front of key 'e'. Unlike BitFile it adds no NUL to the texts, so each case decides
// itself which NULs a field holds.
std::string Fields(const std::string& design, const std::string& part = "p", const std::string& date = "d",
                   const std::string& time = "t")
{
    return BitPreamble() + BitField('a', design) + BitField('b', part) + BitField('c', date) + BitField('d', time);
}

// GoogleTest finds this by argument lookup and prints the case's name in its messages; otherwise
// it would dump the bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.Name; }

class HeaderDisplay : public LoaderRun, public testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderDisplay, ShowsWhatTheHeaderSays)
{
    const HeaderCase& c = GetParam();
    // Header is written as the complete file here, including the data that the case put behind the
    // length.
    ProgramRun run = Load(c.Header, {"RT72SIM_CONFIG_PROBES=0"});
    // Whether the design comes up depends on the sync word in the data, not on the header. The two
    // cases without Tail hold none, so their header lines still show but the run ends with status
    // 2.
    bool comesUp = HoldsSyncWord(c.Header);
    EXPECT_EQ(run.Output, EraseLines + c.Shown + Marks(c.Header.size()) + Complete + (comesUp ? Success : Failed));
    EXPECT_EQ(run.ExitStatus, comesUp ? 0 : 2);
    EXPECT_TRUE(Flash().substr(0, c.Header.size()) == c.Header);
}

// 300 letters that run through the alphabet, so that a cut at the wrong place shows: the first 255
// end in 'U', and one letter more would end in 'V'.
std::string LongDesign()
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

// The offset 1046 comes from 13 bytes of preamble, four fields of 1 + 2 + 255 bytes, which makes
// 1045, and the key 'e' at that place. In the decimal case 00 02 95 7C is 2 * 65536 + 38268 =
// 169340. A field that claims more bytes than the file has shows those present, and what follows
// reads as empty fields and length 0.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderDisplay,
    testing::Values(
        HeaderCase{"NulBytesAreDropped", Fields(std::string("ab\0c", 4), std::string("xy\0\0", 4)) + Tail,
                   HeaderLines("abc", "xy", "d", "t", "16")},
        HeaderCase{"EmptyFieldShowsItsLabelOnly", Fields("", "p", "", "") + Tail, HeaderLines("", "p", "", "", "16")},
        HeaderCase{"OtherBytesPassUnchanged", Fields("\xE9\x7F\x01 \t") + Tail,
                   HeaderLines("\xE9\x7F\x01 \t", "p", "d", "t", "16")},
        HeaderCase{"KeyBytesAndPreambleAreNotExamined",
                   std::string("\x00\x09XXXXXXXXX\x00\x01", 13) + BitField('a', "n") + BitField('?', "p") +
                       BitField('!', "d") + BitField('*', "t") + "#" + std::string("\x00\x00\x00\x10", 4) +
                       Tail.substr(5),
                   HeaderLines("n", "p", "d", "t", "16")},
        // Of a field longer than 255 bytes the first 255 show, and the walk
        // goes on behind the whole field.
        HeaderCase{"LongFieldShowsItsFirst255Bytes", Fields(LongDesign()) + Tail,
                   HeaderLines(LongDesign().substr(0, 255), "p", "d", "t", "16")},
        // Four fields of 255 bytes put the configuration length at 1046 to
        // 1049, the furthest a header of such fields reaches.
        HeaderCase{"LongestShownFieldsEndAt1049",
                   Fields(std::string(255, 'n'), std::string(255, 'p'), std::string(255, 'd'), std::string(255, 't')) +
                       "e" + std::string("\x00\x00\x00\x2A", 4) + Tail.substr(5),
                   HeaderLines(std::string(255, 'n'), std::string(255, 'p'), std::string(255, 'd'), std::string(255, 't'),
                               "42")},
        HeaderCase{"LengthFarBeyondTheBlockReadsZeros",
                   BitPreamble() + BitFieldOfLength('a', 0xFFFF, "abc"), HeaderLines("abc", "", "", "", "0")},
        HeaderCase{"FileEndingInsideTheHeader", BitPreamble() + BitFieldOfLength('a', 5, "ab"),
                   HeaderLines("ab", "", "", "", "0")},
        HeaderCase{"ConfigLengthIsDecimal",
                   Fields("n") + "e" + std::string("\x00\x02\x95\x7C", 4) + Tail.substr(5),
                   HeaderLines("n", "p", "d", "t", "169340")},
        HeaderCase{"ConfigLengthIsSigned", Fields("n") + "e\xFF\xFF\xFF\xFF" + Tail.substr(5),
                   HeaderLines("n", "p", "d", "t", "-1")}),
    [](const testing::TestParamInfo<HeaderCase>& param) { return param.param.Name; });

// File is the whole input and Output all that the loader may print for it.
struct RefusedCase {
    const char* Name;
    std::string File;
    std::string Output;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.Name; }

class RefusedFile : public LoaderRun, public testing::WithParamInterface<RefusedCase> {};

// A file that is no BIT file is refused before the flash is touched: the card
// sees the first probe and nothing else.
TEST_P(RefusedFile, LeavesTheFlashAsItWas)
{
    const RefusedCase& c = GetParam();
    // PrefillCard returns the content it gave the card, which serves as the reference after the
    // run.
    std::string before = PrefillCard();
    ProgramRun run = Load(c.File);
    EXPECT_EQ(run.Output, c.Output);
    EXPECT_EQ(run.ExitStatus, 2);
    ExpectedTrace probe;
    probe.Probe(false);
    // The probe alone means that not even the word that opens flash access was written.
    EXPECT_EQ(ReadFile(Trace), probe.Text);
    EXPECT_TRUE(Flash() == before);
}

const std::string NotBit = "\aThis program only works with Xilix BIT files\r\n";
// The first line shows that the opening length was accepted, so these files fail at a later check
// than those that get NotBit.
const std::string InvalidHeader = "Looks like a BIT file\r\nInvalid bitfile header!\r\n";

// In a good file bytes 11 and 12 are the length 00 01 and byte 13 is the key 'a'. The last two
// cases change just one of these bytes and leave the rest of the file good.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    testing::Values(RefusedCase{"OneZeroByte", std::string(1, '\0'), NotBit},
                    RefusedCase{"WrongFirstLength", "\x00\x08" + BitFileOfSize(400).substr(2), NotBit},
                    RefusedCase{"TextFile", "hello, card\n", NotBit},
                    RefusedCase{"ShorterThan14Bytes", std::string("\x00\x09\x01\x02\x03", 5), InvalidHeader},
                    RefusedCase{"WrongKeyByte", BitFileOfSize(400).replace(13, 1, "b"), InvalidHeader},
                    RefusedCase{"WrongSecondLength", BitFileOfSize(400).replace(12, 1, "\x02"), InvalidHeader}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return param.param.Name; });

TEST_F(LoaderRun, RefusesAFileLargerThanTheFlashAddressesReach)
{
    std::string before = PrefillCard();
    // The file starts with a good header, so that its size is the only reason left to refuse it.
    WriteFile(Image, BitFileOfSize(1000));
    // 24-bit addresses reach bytes 0 to 16777215, and this makes the file 16777217 bytes long, one
    // more than fits. The added bytes read as zeros.
    std::filesystem::resize_file(Image, 16 * 1024 * 1024 + 1);
    ProgramRun run = LoadFile(Image);
    EXPECT_EQ(run.Output, "Configuration file is larger than the 16 MiB that the EEPROM's 24-bit addresses reach\r\n");
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(Flash() == before);
}

class WrongSignature : public LoaderRun, public testing::WithParamInterface<const char*> {};

// Another part, or none: nothing is erased.
TEST_P(WrongSignature, IsReportedWithBothValuesAndNothingErased)
{
    std::string signature = GetParam();
    std::string before = PrefillCard();
    ProgramRun run = Load(BitFileOfSize(300), {"RT72SIM_SIGNATURE=" + signature});
    EXPECT_EQ(run.Output, "Bad EEPROM ID, expected 10 but got " + signature + "\r\n");
    EXPECT_EQ(run.ExitStatus, 2);
    // The expected trace ends with the signature: no erase, no page and no further probe may
    // follow.
    ExpectedTrace trace;
    trace.Probe(false);
    trace.Preparation(RT72_FLASH_ACCESS_WORD);
    // The setting is a hexadecimal text, so "0A" becomes 10 and "11" becomes 17.
    trace.Signature(static_cast<std::uint8_t>(std::stoi(signature, nullptr, 16)));
    EXPECT_EQ(ReadFile(Trace), trace.Text);
    EXPECT_TRUE(Flash() == before);
}

// "FF" is also what reads give when no flash answers, and "11" is one off the right value. "0A"
// and "00" check that the message keeps the leading zero.
INSTANTIATE_TEST_SUITE_P(Signatures, WrongSignature, testing::Values("FF", "0A", "00", "11"));

TEST_F(LoaderRun, FindsNoFlashWhereNoCardAnswers)
{
    std::string before = PrefillCard();
    // The card sits at another port than the one the loader uses, so the reads come back as FF and
    // the run ends like one with a wrong signature.
    ProgramRun run = Load(BitFileOfSize(300), {"RT72SIM_PORT=310"});
    EXPECT_EQ(run.Output, "Bad EEPROM ID, expected 10 but got FF\r\n");
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(Flash() == before);
}

// Probes is text because the setting takes the word "never" as well as a number.
struct VerdictCase {
    const char* Probes;
    bool Configured;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.Probes; }

class Verdict : public LoaderRun, public testing::WithParamInterface<VerdictCase> {};

// The design may need up to 900,000 false answers; one more is a failure,
// although the poll only gives up after 1,000,000.
TEST_P(Verdict, FollowsTheNumberOfFalseAnswers)
{
    const VerdictCase& c = GetParam();
    std::string file = BitFileOfSize(300);
    WriteFile(Image, file);
    // The environment names no trace file, since up to a million probes would each be recorded in
    // it.
    ProgramRun run = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"},
                                {"RT72SIM_CARD=" + Card, std::string("RT72SIM_CONFIG_PROBES=") + c.Probes});
    EXPECT_EQ(run.Output, EraseLines + SizedHeader(300) + Marks(300) + Complete + (c.Configured ? Success : Failed));
    EXPECT_EQ(run.ExitStatus, c.Configured ? 0 : 2);
}

// 900000 and 900001 are the two sides of the limit. With 999999 the design does answer before the
// poll gives up and still counts as failed; with "never" the poll runs to its end.
INSTANTIATE_TEST_SUITE_P(Probes, Verdict,
                         testing::Values(VerdictCase{"0", true}, VerdictCase{"900000", true},
                                         VerdictCase{"900001", false}, VerdictCase{"999999", false},
                                         VerdictCase{"never", false}),
                         [](const testing::TestParamInfo<VerdictCase>& param) { return std::string(param.param.Probes); });

TEST_F(LoaderRun, SaysSoWhenTheCardAlreadyRunsADesign)
{
    std::string file = BitFileOfSize(5000);
    // The second run starts from the card file this one leaves, so the rest means nothing unless
    // the first load succeeded.
    ASSERT_EQ(Load(file).ExitStatus, 0);
    std::string changed = BitFileOfSize(700);
    ProgramRun run = Load(changed);
    EXPECT_EQ(run.Output, "RT72 Already configured -- updating configuration\r\n" + EraseLines + SizedHeader(700) +
                              Marks(700) + Complete + Success);
    EXPECT_EQ(run.ExitStatus, 0);
    // Three pages, and the old design's pages behind them erased.
    EXPECT_TRUE(Flash().substr(0, 768) == changed + std::string(68, '\0'));
    // The 5000-byte design filled pages up to address 5119, which lies inside this range, so
    // leftovers of it would show here.
    EXPECT_TRUE(Flash().substr(768, 8192) == std::string(8192, '\xFF'));
}

TEST_F(LoaderRun, GivesUpOnAFlashThatStaysBusy)
{
    WriteFile(Image, BitFileOfSize(300));
    // No trace: ten million polls would fill gigabytes.
    ProgramRun run = RunProgram({ProgramPath("ldrt72-sim"), Image, "300"},
                                {"RT72SIM_CARD=" + Card, "RT72SIM_BUSY_POLLS=stuck"});
    // The loader stops at the erase: no header, no marks and no verdict follow the message.
    EXPECT_EQ(run.Output,
              "About to erase EEPROM =>  \r\nEEPROM still busy after 10000000 status polls - giving up\r\n");
    EXPECT_EQ(run.ExitStatus, 2);
}

// The prompt is on the console while the erase runs, not when the program ends.
TEST_F(LoaderRun, ShowsTheErasePromptBeforeTheEraseEnds)
{
    WriteFile(Image, BitFileOfSize(300));
    // StartProgram returns while the loader is running, and the flash that stays busy holds it in
    // the erase long enough to look at it.
    StartedProgram loader = StartProgram({ProgramPath("ldrt72-sim"), Image, "300"},
                                         {"RT72SIM_CARD=" + Card, "RT72SIM_BUSY_POLLS=stuck"});
    std::string seen;
    char buffer[256];
    // A read may return only part of the prompt, so the pieces are collected until its end has
    // arrived.
    while (seen.find("=>  ") == std::string::npos) {
        ssize_t n = read(loader.Output, buffer, sizeof buffer);
        ASSERT_GT(n, 0) << "the loader ended before its prompt: " << seen;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child is still running and its process id once it
    // has ended.
    EXPECT_EQ(waitpid(loader.Pid, &status, WNOHANG), 0) << "the erase was over before its prompt showed";
    EXPECT_EQ(seen, "About to erase EEPROM =>  ");
    // The loader would go on polling, so it is killed; the second waitpid collects it and leaves
    // no zombie process.
    kill(loader.Pid, SIGKILL);
    waitpid(loader.Pid, &status, 0);
    close(loader.Output);
}

struct SampleCase {
    const char* File;
    std::string Shown;
    bool Configured;
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.File; }

class RealBitFile : public LoaderRun, public testing::WithParamInterface<SampleCase> {};

TEST_P(RealBitFile, IsShownAndWrittenByteForByte)
{
    const SampleCase& c = GetParam();
    std::string path = std::string(RT72_SAMPLES_DIR) + "/" + c.File;
    // The samples are optional: a missing one skips its case instead of failing it.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no sample at " << path;
    std::string file = ReadFile(path);
    ProgramRun run = LoadFile(path, {"RT72SIM_CONFIG_PROBES=0"});
    EXPECT_EQ(run.Output, EraseLines + c.Shown + Marks(file.size()) + Complete + (c.Configured ? Success : Failed));
    EXPECT_EQ(run.ExitStatus, c.Configured ? 0 : 2);
    // Holds for the sample that does not come up too, as the verdict follows only after the whole
    // file is written.
    EXPECT_TRUE(Flash().substr(0, file.size()) == file);
}

// xc3s200an's family syncs on a 16-bit word, which this card's FPGA does not take.
INSTANTIATE_TEST_SUITE_P(
    Samples, RealBitFile,
    testing::Values(SampleCase{"bscan_spi_xc3s100e.bit",
                               HeaderLines("bscan_spi.ncd;UserID=0xFFFFFFFF", "3s100evq100", "2010/05/25", "21:04:52",
                                           "41000"),
                               true},
                    SampleCase{"xc3s200an.bit",
                               HeaderLines("top.ncd", "3s200anftg256", "2009/ 4/17", "13:13: 4", "149516"), false},
                    SampleCase{"first.bit",
                               HeaderLines("top;UserID=0XFFFFFFFF;COMPRESS=TRUE;Version=2018.3", "7a35tcpg236",
                                           "2021/02/17", "11:30:50", "308784"),
                               true}),
    [](const testing::TestParamInfo<SampleCase>& param) {
        // Test names may hold only letters, digits and underscores, so the name is cut at the dot:
        // "first.bit" becomes "first".
        std::string name = param.param.File;
        return name.substr(0, name.find('.'));
    });

} // namespace
