// The loader's console: plain lines on standard output, ended by CR LF. Every
// write goes straight to the file descriptor, so a partial line (a prompt, the
// progress marks) is on the console before the slow step that follows it.
#pragma once

#include <cstdint>
#include <string_view>

void WriteText(std::string_view text);
void WriteLine(std::string_view text = {});

// The low `digits` (0 to 8) hex digits of value, most significant first.
void WriteHex(std::uint32_t value, int digits);

// BEL, the message and CR LF; ends the program with exit status 2.
[[noreturn]] void FatalError(std::string_view message);

// An error the system reported where the program makes no test of its own:
// "Runtime error NNN at LOCATION." with CR LF; the exit status is the code.
[[noreturn]] void RuntimeError(int code, std::string_view location);
