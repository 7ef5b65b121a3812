// Port facts in words: what is behind a port, who may open it, who holds it, and why an open
// failed, with the remedy.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "link/PortFacts.h"

// "USB FT232R USB UART by FTDI, serial A10K3" / "virtual port, /dev/pts/3" / "/dev/ttyS0".
std::string BehindText(const PortFacts& facts);
// "may open" or why not, with the command that mends it.
std::string PermissionText(const PortFacts& facts);
// "held by minicom (pid 4242)", or empty when no other process holds it.
std::string HoldersText(const PortFacts& facts);
// Why an open failed, with the remedy.
std::string OpenFailureText(const std::string& port, OpenFailure why, const PortFacts& facts);
nlohmann::ordered_json FactsJson(const std::string& name, const PortFacts& facts);
