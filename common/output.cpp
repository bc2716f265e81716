/*
 * Sends all console text through one write loop that bypasses stdio buffering. A failed write in
 * WriteText ends the program through RuntimeError, which calls WriteAll directly and so cannot
 * come back to itself.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void WriteText(std::string_view text)
{
    if (!WriteAll(STDOUT_FILENO, text))
        RuntimeError(errno, "console write");
}

void WriteLine(std::string_view text)
{
    WriteText(text);
    WriteText("\r\n");
}

void WriteHex(std::uint32_t value, int digits)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    // Room for eight digits and no terminator, so a larger count would overrun it.
    char text[8];
    // For 3F0h with three digits the shifts are 8, 4 and 0, giving 3, F and 0.
    for (int i = 0; i < digits; ++i)
        text[i] = Digits[(value >> (4 * (digits - 1 - i))) & 0xF];
    WriteText(std::string_view(text, static_cast<std::size_t>(digits)));
}

void FatalError(std::string_view message)
{
    WriteText("\a");
    WriteLine(message);
    std::exit(2);
}

void RuntimeError(int code, std::string_view location)
{
    // Padded to three digits: code 5 becomes 005.
    char digits[3] = {char('0' + code / 100 % 10), char('0' + code / 10 % 10), char('0' + code % 10)};
    std::string report = std::string("Runtime error ") + std::string(digits, 3) + " at " + std::string(location) + ".\r\n";
    // Where standard output is what failed, the report goes to standard
    // error; the exit status carries the code either way.
    if (!WriteAll(STDOUT_FILENO, report))
        WriteAll(STDERR_FILENO, report);
    std::exit(code);
}
