// One port's conversation: open it, identify the converter, refuse another family; and the
// helper that runs one worker per port when a command is given several.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/DeviceLink.h"

struct Session {
  std::string Port;
  std::string Family;  // the identification text, Windows-1250
  DeviceLink Link;
};

// Opens session.Port and identifies the converter: ExitOk, or ExitLinkFailure (the port would
// not open, or nothing answered) or ExitOtherFamily, each with its message said.
int OpenSession(Session& session);

// What the line did when a transfer failed, in words ("nothing arrived").
const char* FailureText(LinkFailure why);

// "SIM1,SIM2" -> {"SIM1", "SIM2"}; empty names are dropped.
std::vector<std::string> SplitPorts(const std::string& list);

// Runs work(port) for each port, each on its own thread when there are several, and answers
// the highest status any of them gave.
int ForEachPort(const std::vector<std::string>& ports,
                const std::function<int(const std::string&)>& work);
