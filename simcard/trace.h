#pragma once

#include <cstdint>
#include <string>

// The port trace: one line per access, "W8 0303 FF", "R16 0300 0007".
void TraceOpen(const std::string& path);
extern bool Tracing;
void TraceAccess(char kind, int width, std::uint16_t port, std::uint16_t value);
void TraceFlush();
