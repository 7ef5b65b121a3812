// Files written whole: a new one beside its target, then linked or renamed into place, so no
// reader ever sees half a document; and documents read back with a size bound.
#pragma once

#include <cstdio>
#include <string>

// Whole-file writes: SaveNew never replaces an existing file; SaveReplacing puts the new file in
// place in one step (the old one, if any, stays until the new one is complete).
bool SaveNew(const std::string& path, const std::string& text, std::string& error);
bool SaveReplacing(const std::string& path, const std::string& text, std::string& error);
// A file to be written as it goes (a watch's CSV): made new beside `path`, then renamed onto it,
// so a link or a file planted under the name is replaced, never followed. Null with `error`.
std::FILE* CreateReplacing(const std::string& path, std::string& error);
bool LoadText(const std::string& path, std::string& text, std::string& error);
