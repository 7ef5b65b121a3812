// Files written whole: a new one beside its target, then linked or renamed into place, so no
// reader ever sees half a document; and documents read back with a size bound.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Whole-file writes: SaveNew never replaces an existing file; SaveReplacing puts the new file in
// place in one step (the old one, if any, stays until the new one is complete).
bool SaveNew(const std::string& path, const std::string& text, std::string& error);
bool SaveReplacing(const std::string& path, const std::string& text, std::string& error);
// New files of one folder saved as SaveNew would, in order, with the folder flushed once for
// all of them: each is whole on the disk before its name appears, and every name is on the disk
// when it answers true. `linked` counts the names put in place; it stops at the first that
// cannot be (one that exists among them), leaving those before it.
struct NewFile {
  std::string Path;
  std::string Text;
};
bool SaveNewTogether(const std::vector<NewFile>& files, std::size_t& linked, std::string& error);
// A file to be written as it goes (a watch's CSV): made new beside `path`, then renamed onto it,
// so a link or a file planted under the name is replaced, never followed. Null with `error`.
std::FILE* CreateReplacing(const std::string& path, std::string& error);
bool LoadText(const std::string& path, std::string& text, std::string& error);
