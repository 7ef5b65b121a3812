// Whole-file writes and bounded reads.
#include "configuration/Files.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/kernel/FileSync.h"

namespace fs = std::filesystem;

namespace {

// A temporary name beside the target, made exclusively so no other writer shares it.
std::FILE* OpenTemporary(const std::string& path, std::string& temporary) {
  // One generator per thread, seeded on that thread's first call, so concurrent writers need no
  // lock.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    // Five characters, sixteen hex digits and the terminator take 22 of the 32 bytes.
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(random()));
    temporary = path + suffix;
    // The "x" makes fopen fail when the name exists, and the next attempt draws another. Other
    // failures, such as a missing folder, also use up the 16 attempts and end in null.
    if (std::FILE* file = std::fopen(temporary.c_str(), "wx")) return file;
  }
  return nullptr;
}

// On success the temporary is complete, closed and flushed, and the caller must link, rename or
// remove it. On failure nothing is left for the caller to remove.
bool WriteTemporary(const std::string& path, const std::string& text, std::string& temporary,
                    std::string& error) {
  std::FILE* file = OpenTemporary(path, temporary);
  if (file == nullptr) {
    error = "cannot create a file beside " + path;
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closed even after a short write, and its result counts because buffered bytes may only fail to
  // reach the file here. Empty text passes: 0 bytes written equals size 0.
  const bool closed = std::fclose(file) == 0;
  // On the disk before its name appears: a crash never leaves a named file half written.
  if (!written || !closed || !FlushToDisk(temporary.c_str())) {
    std::remove(temporary.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The new name itself on the disk: the folder's entries flushed.
bool FlushFolderOf(const std::string& path, std::string& error) {
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has an empty parent path, which stands for the current folder.
  if (FlushToDisk(folder.empty() ? "." : folder.c_str())) return true;
  error = "cannot flush the folder of " + path + " to the disk";
  return false;
}

}  // namespace

bool SaveNew(const std::string& path, const std::string& text, std::string& error) {
  std::size_t linked = 0;
  return SaveNewTogether({{path, text}}, linked, error);
}

// Every temporary is written before the first link, so a failed write leaves no target name
// behind. A failed link does not undo earlier ones: if the second of three names exists, linked
// ends at 1, the first file stays and the third is not tried. False with linked equal to the
// number of files means that only the folder flush failed.
bool SaveNewTogether(const std::vector<NewFile>& files, std::size_t& linked, std::string& error) {
  linked = 0;
  std::vector<std::string> temporaries;
  auto removeTemporaries = [&] {
    for (const std::string& temporary : temporaries) fs::remove(temporary);
  };
  for (const NewFile& file : files) {
    std::string temporary;
    if (!WriteTemporary(file.Path, file.Text, temporary, error)) {
      removeTemporaries();
      return false;
    }
    temporaries.push_back(temporary);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A hard link never replaces a name that exists, and the file it names is already whole.
    std::error_code ec;
    fs::create_hard_link(temporaries[i], files[i].Path, ec);
    if (ec) {
      removeTemporaries();
      error = "cannot save " + files[i].Path + ": " + ec.message();
      // The names already in place are flushed all the same: what exists is on the disk.
      if (linked > 0) FlushToDisk(fs::path(files[i].Path).parent_path().c_str());
      return false;
    }
    ++linked;
  }
  // This drops only the extra names; the contents live on under the linked ones.
  removeTemporaries();
  // The empty test must come first, as front() needs an element. Only the first file's folder is
  // flushed, so the files are expected to share one.
  return files.empty() || FlushFolderOf(files.front().Path, error);
}

bool SaveReplacing(const std::string& path, const std::string& text, std::string& error) {
  std::string temporary;
  if (!WriteTemporary(path, text, temporary, error)) return false;
  std::error_code ec;
  // The temporary sits beside the target, which keeps the rename within one folder; an existing
  // file at path is replaced in one step.
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary);
    error = "cannot save " + path + ": " + ec.message();
    return false;
  }
  return FlushFolderOf(path, error);
}

// The rename comes before any content, so path names an empty file as soon as this returns and the
// former contents are gone. The caller owns the stream, writes through it and closes it; nothing
// is flushed to the disk here.
std::FILE* CreateReplacing(const std::string& path, std::string& error) {
  std::string temporary;
  std::FILE* file = OpenTemporary(path, temporary);
  if (file == nullptr) {
    error = "cannot create a file beside " + path;
    return nullptr;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::fclose(file);
    fs::remove(temporary);
    error = "cannot create " + path + ": " + ec.message();
    return nullptr;
  }
  return file;
}

bool LoadText(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  text.clear();
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
    // The limit is 16,777,216 bytes, and a file of exactly that size passes. Checking after each
    // block keeps text at most one buffer above it.
    if (text.size() > (16u << 20)) {
      std::fclose(file);
      error = path + " is too large for a configuration document";
      return false;
    }
  }
  // fread returns 0 both at the end and on an error, so ferror tells them apart and must be asked
  // before the close. After a failed read, text may hold the part already read.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = "cannot read " + path;
  return !failed;
}
