/*
 * Holds the single copy of the state that the inline port functions update.
 */
#include "port_backend.h"

std::uint32_t PortSink;
std::uint64_t PortAccesses;
std::uint16_t LastWord;
