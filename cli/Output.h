// Where the command line's words go: messages (English, one line each, named by port) to
// standard error, results to standard output, each line whole even while several port workers
// write at once; and the UTC times documents, journal names and watch lines carry.
#pragma once

#include <chrono>
#include <string>

// "zavix: PORT: text" (or "zavix: text" without a port) on standard error.
void Say(const std::string& port, const std::string& text);
// Text as it is on standard output (the caller ends its lines).
void Print(const std::string& text);

// Text from outside (sysfs, a converter) made safe for a terminal: control bytes become '?'.
std::string Printable(const std::string& text);

// ISO 8601 in UTC with milliseconds: 2026-12-21T02:30:00.123Z.
std::string IsoTime(std::chrono::system_clock::time_point when);
// The same instant as a file name: 20261221T023000.123Z.
std::string StampTime(std::chrono::system_clock::time_point when);
