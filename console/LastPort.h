// The port the console last connected to, kept in the user's settings file between runs so the
// next start can offer it.
#pragma once

#include <string>

// The settings file of the console, in the user's settings folder.
inline constexpr const char* ConsoleSettingsFile = "zavix-config.ini";

// The port remembered, or an empty text when none is (no file, no entry, or an entry that is no
// port name: empty, too long, with a '/', blanks around it, or a byte that is not plain ASCII).
std::string RememberedPort();
// Keeps port as the one to offer next; false when the settings file could not be written.
bool RememberPort(const std::string& port);
