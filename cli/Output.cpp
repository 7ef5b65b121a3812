// Serialised message and result lines, and the UTC time texts.
#include "cli/Output.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

std::mutex& OutputLock() {
  static std::mutex lock;
  return lock;
}

struct TimeParts {
  int Year;
  unsigned Month, Day;
  long Hours, Minutes, Seconds, Milliseconds;
};

TimeParts Split(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(when);
  const auto day = floor<days>(ms);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{ms - day};
  return {static_cast<int>(date.year()),
          static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()),
          static_cast<long>(time.hours().count()),
          static_cast<long>(time.minutes().count()),
          static_cast<long>(time.seconds().count()),
          static_cast<long>(time.subseconds().count())};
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
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

std::string IsoTime(std::chrono::system_clock::time_point when) {
  const TimeParts t = Split(when);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", t.Year, t.Month,
                t.Day, t.Hours, t.Minutes, t.Seconds, t.Milliseconds);
  return text;
}

std::string StampTime(std::chrono::system_clock::time_point when) {
  const TimeParts t = Split(when);
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02ld%02ld%02ld.%03ldZ", t.Year, t.Month, t.Day,
                t.Hours, t.Minutes, t.Seconds, t.Milliseconds);
  return text;
}
