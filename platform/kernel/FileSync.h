// What a journal needs of the system beyond the standard library: a file's contents, or a
// folder's list of names, flushed to the disk before the program goes on; and who and where the
// program runs, for the record of a change.
#pragma once

#include <string>

// True once the data of the file (or the entries of the folder) at `path` are on the disk.
// Links are not followed.
bool FlushToDisk(const char* path);

// The login name of the user the program runs as ("uid 1000" when it has none), and the
// machine's host name ("unknown" when it cannot be had).
std::string CurrentUserName();
std::string CurrentHostName();
