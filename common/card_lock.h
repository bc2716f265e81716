// One program at a time on a card: two that interleave their port writes
// would corrupt the flash or the counter set-up.
#pragma once

#include <cstdint>
#include <string>

// Takes an exclusive lock on the open file for the card at base, held until
// the program ends. When another program holds it, writes one line saying
// the card is in use and ends the program with exit status 2.
void LockCard(int fd, const std::string& path, std::uint16_t base);

// Opens (creating it when missing) the lock file for the card at base in the
// system's lock folder, without following links, and locks it.
void LockCardPort(std::uint16_t base);
