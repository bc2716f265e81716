/*
 * Gives all users of the port base one shared variable.
 */
#include "base_port.h"

std::uint16_t BasePort = 0;
