// The UTC and local time texts.
#include "configuration/TimeTexts.h"

#include <cstdio>
#include <ctime>

namespace {

// Formats one instant as UTC text, local text or a file name. IsoTime and StampTime share Split,
// which breaks the instant into UTC calendar fields, and differ only in punctuation; LocalIsoTime
// asks the C library for the fields and the offset in the process's time zone.
struct TimeParts {
  int Year;
  unsigned Month, Day;
  long Hours, Minutes, Seconds, Milliseconds;
};

TimeParts Split(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // floor rounds toward the past, also before 1970: one millisecond before the epoch is 1969-12-31
  // 23:59:59.999, where truncation would give a negative time of day.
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

std::string IsoTime(std::chrono::system_clock::time_point when) {
  const TimeParts t = Split(when);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", t.Year, t.Month,
                t.Day, t.Hours, t.Minutes, t.Seconds, t.Milliseconds);
  return text;
}

std::string LocalIsoTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(when);
  // std::tm has no milliseconds, so they are split off first; floor keeps them between 0 and 999.
  const auto whole = floor<seconds>(ms);
  const long millis = static_cast<long>((ms - whole).count());
  const std::time_t clock = system_clock::to_time_t(whole);
  std::tm local{};
  localtime_r(&clock, &local);
  const int offset = static_cast<int>(local.tm_gmtoff / 60);  // minutes east of UTC
  // The sign is printed apart from the digits: -210 minutes gives '-' and 210, shown as -03:30.
  const int magnitude = (offset < 0 ? -offset : offset) % (24 * 60);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld%c%02d:%02d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, millis, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

std::string StampTime(std::chrono::system_clock::time_point when) {
  const TimeParts t = Split(when);
  char text[40];
  // The zero padding makes text order follow time order, which the journal's sorting needs.
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02ld%02ld%02ld.%03ldZ", t.Year, t.Month, t.Day,
                t.Hours, t.Minutes, t.Seconds, t.Milliseconds);
  return text;
}
