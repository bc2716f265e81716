// Port access to the RT72. The backend is chosen at build time by which
// port_backend.h is on the include path: hardware/ gives the real x86 port
// instructions inline, simcard/ gives the simulated card. Both offer:
//   OutByte(port, value)   8-bit write      InByte(port)   8-bit read
//   OutWord(port, value)   16-bit write     InWord(port)   16-bit read
//   OpenPorts(first, count)  obtain the ports first .. first+count-1 before
//                            the first access; ends the program when refused
#pragma once

#include "base_port.h"
#include "port_backend.h"
