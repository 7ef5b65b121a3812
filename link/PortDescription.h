// What the console tells of a port in words: what is behind it (a USB adapter's product, maker
// and serial number; a virtual port's terminal and the program at its far end), shown in the
// status bar after the port's name and in the port list beside it.
#pragma once

#include <string>

#include "link/PortFacts.h"

// Device strings from sysfs are UTF-8; what is not plain ASCII is shown as '?' (one mark per
// character), never as Windows-1250 letters it does not mean.
std::string PrintableText(const std::string& text);

// What is behind the port, in Windows-1250; empty where the system says nothing.
std::string PortDescription(const PortFacts& facts);

// The port list's item for a port: "ttyUSB0 – FT232R USB UART, FTDI", or the name alone when
// nothing is known of it.
std::string PortListText(const std::string& port, const PortFacts& facts);
