#pragma once

#include <cstdint>
#include <string>

// Maps the file that holds the card's flash, shared, so that every erase and
// page program is in the file at once, as in a real flash, even when the
// program is killed. A missing file is created erased (all FFh). The file is
// locked for the program at base until it ends.
std::uint8_t* MapCardFile(const std::string& path, std::uint32_t bytes, std::uint16_t base);
