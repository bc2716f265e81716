// Turns a port trace that the simulated card wrote (RT72SIM_TRACE) into the
// waveform of its flash lines, the same VCD file that RT72SIM_VCD gives in
// the same run. The trace holds only the port accesses, not the flash's
// answers on its data-out line, so the accesses are replayed on the simulated
// card itself, on a scratch flash; every 8-bit read must give what the trace
// says, else the replay has left the traced run.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "port_backend.h"

namespace {

std::string TraceName;

[[noreturn]] void Failure(const std::string& message)
{
    std::fprintf(stderr, "trace2vcd: %s\n", message.c_str());
    std::exit(2);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Exactly `digits` upper-case hex digits at text; false when not.
bool ParseHex(const char* text, int digits, unsigned& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = value << 4 | unsigned(digit);
    }
    return true;
}

// One trace line, "W8 0303 FF", "R16 0300 0007", replayed on the card.
void ReplayLine(std::string_view line, unsigned long number)
{
    // "W8 0303 FF" or "W16 0300 0007": the width gives the line's length.
    bool wide = line.size() == 13;
    std::size_t portAt = wide ? 4 : 3;
    unsigned port = 0;
    unsigned value = 0;
    bool write = !line.empty() && line[0] == 'W';
    bool wellFormed = (line.size() == 10 || wide) && (write || line[0] == 'R') &&
                      line.compare(1, portAt - 1, wide ? "16 " : "8 ") == 0 && ParseHex(line.data() + portAt, 4, port) &&
                      line[portAt + 4] == ' ' && ParseHex(line.data() + portAt + 5, wide ? 4 : 2, value);
    if (!wellFormed)
        Failure(TraceName + " line " + std::to_string(number) + " is no port access: \"" + std::string(line) + "\"");
    auto p = static_cast<std::uint16_t>(port);
    if (write && wide) {
        OutWord(p, static_cast<std::uint16_t>(value));
    } else if (write) {
        OutByte(p, static_cast<std::uint8_t>(value));
    } else if (wide) {
        // 16-bit reads are the design's registers: no flash line depends on them.
        InWord(p);
    } else if (unsigned got = InByte(p); got != value) {
        char message[160];
        std::snprintf(message, sizeof message,
                      " line %lu: the trace read %02X from port %04X, the card gives %02X; "
                      "give trace2vcd the RT72SIM_ settings of the traced run",
                      number, value, port, got);
        Failure(TraceName + message);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: trace2vcd TRACE VCD\n"
                             "Writes the flash lines of the run that left the port trace TRACE (RT72SIM_TRACE)\n"
                             "into the Value Change Dump VCD, as RT72SIM_VCD would have in that run. The other\n"
                             "RT72SIM_ settings must be those of the run; RT72SIM_CARD is not touched.\n");
        return 2;
    }
    TraceName = argv[1];
    std::FILE* trace = std::fopen(argv[1], "re");
    if (!trace)
        Failure(TraceName + ": cannot open");

    // The replay's flash is a scratch file, gone once it is mapped.
    const char* folder = std::getenv("TMPDIR");
    std::string card = std::string(folder && *folder ? folder : "/tmp") + "/trace2vcd-XXXXXX";
    int fd = mkstemp(card.data());
    if (fd < 0)
        Failure("cannot make a scratch card file in " + card.substr(0, card.rfind('/')));
    close(fd);
    setenv("RT72SIM_CARD", card.c_str(), 1);
    setenv("RT72SIM_VCD", argv[2], 1);
    unsetenv("RT72SIM_TRACE");
    OpenPorts(0, 0xFFFF);
    unlink(card.c_str());

    char* text = nullptr;
    std::size_t room = 0;
    unsigned long number = 0;
    for (ssize_t length; (length = getline(&text, &room, trace)) > 0;) {
        std::string_view line(text, static_cast<std::size_t>(length));
        if (line.back() == '\n')
            line.remove_suffix(1);
        ReplayLine(line, ++number);
    }
    if (std::ferror(trace))
        Failure(TraceName + ": cannot read");
    std::free(text);
    // The card finishes the VCD file as the program ends.
    return 0;
}
