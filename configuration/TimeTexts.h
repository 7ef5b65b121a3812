// The times documents, journal names and watch lines carry: ISO 8601 in UTC or in local time
// with milliseconds, and the same UTC instant as a file name.
#pragma once

#include <chrono>
#include <string>

// ISO 8601 in UTC with milliseconds: 2026-12-21T02:30:00.123Z.
std::string IsoTime(std::chrono::system_clock::time_point when);
// ISO 8601 in local time with milliseconds and the UTC offset: 2026-12-21T03:30:00.123+01:00.
std::string LocalIsoTime(std::chrono::system_clock::time_point when);
// The same instant as a file name: 20261221T023000.123Z.
std::string StampTime(std::chrono::system_clock::time_point when);
