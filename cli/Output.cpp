// Serialised message and result lines.
#include "cli/Output.h"

#include <cstdio>
#include <mutex>

namespace {

// Writes messages to standard error and results to standard output under one shared mutex, so text
// from several port threads does not mix even when both streams reach the same terminal.
std::mutex& OutputLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void Say(const std::string& port, const std::string& text) {
  const std::string line = "zavix: " + (port.empty() ? "" : port + ": ") + text + "\n";
  std::lock_guard<std::mutex> guard(OutputLock());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void Print(const std::string& text) {
  std::lock_guard<std::mutex> guard(OutputLock());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string Printable(const std::string& text) {
  std::string out = text;
  // The cast keeps UTF-8 bytes, negative where char is signed, from counting as control bytes.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}
