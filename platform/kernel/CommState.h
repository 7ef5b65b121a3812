// The mapping between the port state record (DCB) and termios, apart from the device, so the
// frame formats a pseudo-terminal cannot hold (it keeps 8 bits, no parity) can be checked too.
#pragma once

#include <termios.h>

#include "platform/WinBase.h"

namespace platform {

// Raw termios for the record's speed, frame format and flow control, onto t (the other fields
// of t stay). False, t untouched, when no UART can send the frame format or speed.
bool ApplyDcbToTermios(const DCB& dcb, termios& t);

// The speed, frame format and flow control that t holds, written into dcb.
void ReadDcbFromTermios(const termios& t, DCB& dcb);

}  // namespace platform
