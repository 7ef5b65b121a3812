// Where the command line's words go: messages (English, one line each, named by port) to
// standard error, results to standard output, each line whole even while several port workers
// write at once (the times they carry are configuration/TimeTexts.h's).
#pragma once

#include <string>

#include "configuration/TimeTexts.h"

// "zavix: PORT: text" (or "zavix: text" without a port) on standard error.
void Say(const std::string& port, const std::string& text);
// Text as it is on standard output (the caller ends its lines).
void Print(const std::string& text);

// Text from outside (sysfs, a converter) made safe for a terminal: control bytes become '?'.
std::string Printable(const std::string& text);
