// Files written whole: a new one beside its target, then linked or renamed into place, so no
// reader ever sees half a document; and documents read back with a size bound.
#pragma once

#include <string>

// Whole-file writes: SaveNew never replaces an existing file; SaveReplacing puts the new file in
// place in one step (the old one, if any, stays until the new one is complete).
bool SaveNew(const std::string& path, const std::string& text, std::string& error);
bool SaveReplacing(const std::string& path, const std::string& text, std::string& error);
bool LoadText(const std::string& path, std::string& text, std::string& error);
