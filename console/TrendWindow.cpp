// The trend window: the scales, the drawing of the four strips and the time axis, and the CSV
// copy of what it holds.
#include "console/TrendWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "configuration/Csv.h"
#include "configuration/Files.h"
#include "configuration/WatchRows.h"
#include "conversions/NumberText.h"
#include "conversions/ScaleTicks.h"
#include "framework/Button.h"
#include "link/ConverterReading.h"
#include "platform/CommDlg.h"
#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

namespace {

using Clock = std::chrono::system_clock;

// Caption, system menu and minimize box, like the main window; not a child.
constexpr DWORD TrendWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int FrameWidth = 3;
constexpr int CaptionHeight = 19;

// Must equal the inset TrendPlotRect takes off each side, because PaintStrip widens the plot by it
// to find where the sunken edge goes.
constexpr int EdgeWidth = 2;
constexpr int ButtonWidth = 110;
constexpr int ButtonHeight = 24;
constexpr COLORREF GridColour = RGB(216, 216, 216);

constexpr const char* FaultText = "Porucha";
constexpr const char* InvalidText = "Neplatná"_cp1250;
constexpr const char* NotReadText = "Nepřečteno"_cp1250;
constexpr const char* FormatUnknownText = "Formát neznámý"_cp1250;
constexpr const char* SaveCsvText = "Uložit CSV…"_cp1250;
constexpr const char* SaveFailedText = "Soubor CSV se nepodařilo uložit:"_cp1250;
constexpr const char* SavedText = "Hodnoty jsou uloženy v souboru"_cp1250;
constexpr const char* TrendTitle = "Průběh hodnot"_cp1250;
constexpr const char* SaveCsvTitle = "Uložit CSV"_cp1250;
// Label and pattern pairs each end in a NUL, and an empty string closes the list, hence the
// written NUL after the last pattern besides the literal's own.
constexpr const char* CsvFilter = "Soubory CSV (*.csv)\0*.csv\0Všechny soubory (*.*)\0*.*\0"_cp1250;
constexpr const char* DialogFailedText = "Okno pro výběr souboru se nepodařilo otevřít"_cp1250;

// Halves go up, for negative numbers too: 2.5 gives 3 and -2.5 gives -2.
int Round(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

std::string WithUnit(const std::string& text, const std::string& unit) {
  return unit.empty() ? text : text + " " + unit;
}

// Local hours and minutes; a time the C library cannot convert gives an empty label.
std::string ClockText(Clock::time_point when) {
  const std::time_t t = Clock::to_time_t(when);
  const std::tm* local = std::localtime(&t);
  if (local == nullptr) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", local->tm_hour, local->tm_min);
  return text;
}

}  // namespace

TrendWindow::TrendWindow(WindowObject* owner) : Window(owner, TrendTitle) {
  Attributes.Style = TrendWindowStyle | WS_VISIBLE;
  // The layout counts in client units, so frame and caption are added here: 620 x 460 inside
  // becomes 626 x 485 outside.
  Attributes.Width = TrendClientWidth + 2 * FrameWidth;
  Attributes.Height = TrendClientHeight + 2 * FrameWidth + CaptionHeight;
  SaveButton =
      new Button(this, SaveCsvText, TrendClientWidth - 8 - ButtonWidth,
                 TrendClientHeight - 8 - ButtonHeight, ButtonWidth, ButtonHeight, TrendSaveCsvId);
  // The pens are made once and reused by every paint; they belong to this window until Done
  // deletes them.
  for (int i = 0; i < TrendValueCount; ++i) Pens[i] = CreatePen(PS_SOLID, 1, TrendColour(i));
  GridPen = CreatePen(PS_SOLID, 1, GridColour);
  EnableKeyboardHandling();
}

// A pen must not be selected into a device context when it is deleted; PaintStrip ensures this by
// putting the previous pen back. The handles are nulled so that no deleted pen can be used or
// deleted again.
void TrendWindow::Done() {
  for (HPEN& pen : Pens) {
    DeleteObject(pen);
    pen = nullptr;
  }
  DeleteObject(GridPen);
  GridPen = nullptr;
  Window::Done();
}

// The window needs a class of its own because FillWindowClass sets another background, and the
// brush belongs to the class, not to a single window.
const char* TrendWindow::GetClassName() {
  return "ZavixTrend";
}

void TrendWindow::FillWindowClass(WNDCLASSA& windowClass) {
  Window::FillWindowClass(windowClass);
  // A stock brush is owned by the system, so Done has nothing to delete for it.
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

// The whole window is redrawn, not just a new piece of line: a new reading moves the right edge,
// which shifts every column, and may change the scales. Before the window exists the sample is
// only held.
void TrendWindow::Add(const TrendSample& sample) {
  Held.Add(sample);
  if (Handle != nullptr) InvalidateRect(Handle, nullptr, TRUE);
}

// The unsigned subtraction stays right when the tick count wraps: opened at 0xFFFFFF00 and read at
// 0x100, it gives 512 ms. This holds while the window has been open for less than about 49.7 days.
Clock::time_point TrendWindow::Now() const {
  const DWORD elapsed = GetTickCount() - OpenedTick;
  return OpenedAt + std::chrono::milliseconds(elapsed);
}

void TrendWindow::SetUnits(const std::string& inputUnit, const std::string& valueUnit) {
  // Comparing one unit of each pair is enough, since both units of a pair are set together.
  // Unchanged units cause no redraw.
  if (Units[0] == inputUnit && Units[2] == valueUnit) return;
  Units[0] = Units[1] = inputUnit;
  Units[2] = Units[3] = valueUnit;
  if (Handle != nullptr) InvalidateRect(Handle, nullptr, TRUE);
}

// The full text is built in memory before the file is touched. The header carries the input unit
// set at the time of saving, whatever it was when the rows were read.
bool TrendWindow::SaveCsv(const std::string& path, std::string& error) const {
  const CsvDialect dialect = CsvDialect::Plain;
  std::string text = CsvStart(dialect) + CsvLine(WatchHeaderFields({Units[0]}), dialect);
  for (std::size_t i = 0; i < Held.Count(); ++i) {
    const TrendSample& s = Held.At(i);
    text += CsvLine(s.Lost ? WatchLostRowFields(s.When, s.Port)
                           : WatchRowFields(s.When, s.Port, s.Words, s.Format, dialect),
                    dialect);
  }
  return SaveReplacing(path, text, error);
}

void TrendWindow::ChooseAndSaveCsv() {
  const std::optional<std::string> path = AskCsvPath();
  if (!path) return;
  std::string error;
  // Message boxes here take Windows-1250 text, while the path itself stays UTF-8 for SaveCsv.
  const std::string shown = codepage::Cp1250FromUtf8(*path);
  if (!SaveCsv(*path, error)) {
    const std::string message = std::string(SaveFailedText) + "\n" + shown;
    MessageBoxA(Handle, message.c_str(), TrendTitle, MB_OK | MB_ICONERROR);
    return;
  }
  const std::string message = std::string(SavedText) + "\n" + shown;
  MessageBoxA(Handle, message.c_str(), TrendTitle, MB_OK | MB_ICONINFORMATION);
}

std::optional<std::string> TrendWindow::AskCsvPath() {
  // The name offered is made of the latest reading's local time, so saves of one session differ.
  const TrendSample* latest = Held.Latest();
  const std::time_t t = Clock::to_time_t(latest != nullptr ? latest->When : Now());
  const std::tm* local = std::localtime(&t);
  // The buffer serves both ways: it offers a name and receives the chosen path. The plain name
  // remains if the local time cannot be had; otherwise 5 March 2024, 14:07:09 gives
  // prubeh-hodnot-20240305-140709.csv.
  char file[4096] = "prubeh-hodnot.csv";
  if (local != nullptr) std::strftime(file, sizeof file, "prubeh-hodnot-%Y%m%d-%H%M%S.csv", local);
  OPENFILENAMEA dialog;
  dialog.hwndOwner = Handle;
  dialog.lpstrFilter = CsvFilter;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrTitle = SaveCsvTitle;
  dialog.lpstrDefExt = "csv";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (GetSaveFileNameA(&dialog)) return codepage::Utf8FromCp1250(file);
  // A cancel is the user's answer; anything else is a failure to say.
  if (CommDlgExtendedError() != 0)
    MessageBoxA(Handle, DialogFailedText, TrendTitle, MB_OK | MB_ICONERROR);
  return std::nullopt;
}

// Finds the lowest and highest plottable value, widens a flat range, then lets the round ticks set
// the ends, so the outer grid lines lie on the plot's first and last rows.
std::optional<TrendWindow::ValueScale> TrendWindow::ScaleOf(int value) const {
  std::optional<double> low, high;
  for (std::size_t i = 0; i < Held.Count(); ++i) {
    const std::optional<double> v = PlottedValue(Held.At(i), value);
    if (!v) continue;
    low = low ? std::min(*low, *v) : *v;
    high = high ? std::max(*high, *v) : *v;
  }
  if (!low) return std::nullopt;
  // The drawing divides by High - Low, so a flat range must be widened first. A steady 100 becomes
  // 99.5 to 100.5; a steady 0 uses the least pad and becomes -0.05 to 0.05.
  if (*high - *low < 1e-9 * std::max(1.0, std::fabs(*high))) {
    // A steady value lies in the middle of a scale a hundredth of itself wide.
    const double pad = std::max(std::fabs(*low) * 0.005, 0.05);
    *low -= pad;
    *high += pad;
  }
  ValueScale scale;
  scale.Ticks = RoundTicks(*low, *high, 4);
  // Two ticks are the least that give a step and a scale of some height.
  if (scale.Ticks.size() < 2) return std::nullopt;
  scale.Low = scale.Ticks.front();
  scale.High = scale.Ticks.back();
  const double step = scale.Ticks[1] - scale.Ticks[0];
  // Decimals follow the step's power of ten: 0.5 needs one, 20 needs none. The small addend keeps
  // a step of 0.01, whose logarithm may fall just under -2, from getting a third decimal.
  scale.Decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 6);
  return scale;
}

// Words replace the number where PlottedValue would leave a gap for a missing word, a marker or an
// unknown format. The same marker reads as a fault on an input and as invalid on a computed value,
// and an unknown format is reported before the marker is looked at.
std::string TrendWindow::LatestText(int value) const {
  const TrendSample* latest = Held.Latest();
  if (latest == nullptr || value < 0 || value >= TrendValueCount) return "";
  const std::optional<std::uint32_t>& word = latest->Words[value];
  if (!word) return NotReadText;
  if (value < 2) {
    if (*word == FaultMarker) return FaultText;
    return WithUnit(ShowInputWord(*word).Text, Units[value]);
  }
  if (!latest->FormatKnown) return FormatUnknownText;
  if (*word == FaultMarker) return InvalidText;
  return WithUnit(ShowComputedWord(*word, latest->Format).Text, Units[value]);
}

// Strip 0 stands for all, as the strips share their left and right edges. With columns 66 to 505,
// a reading at the right time falls on 505, one 60 s older on 417 and one 300 s older on 66; half
// the span is added to round to the nearest column.
int TrendWindow::ColumnOf(Clock::time_point when, Clock::time_point right) const {
  const RECT plot = TrendPlotRect(0);
  const long long spanMs = std::chrono::duration_cast<std::chrono::milliseconds>(TrendSpan).count();
  const long long ago = std::chrono::duration_cast<std::chrono::milliseconds>(right - when).count();
  const long long width = plot.right - plot.left - 1;
  return plot.right - 1 - static_cast<int>((ago * width + spanMs / 2) / spanMs);
}

void TrendWindow::Paint(PAINTSTRUCT& paint) {
  HDC dc = paint.hdc;
  SetBkMode(dc, TRANSPARENT);
  const TrendSample* latest = Held.Latest();
  // The latest reading stands at the right edge; before any, the clock does.
  const Clock::time_point right = latest != nullptr ? latest->When : Clock::now();
  // All strips and the axis get the same right time, so one moment lies in one column throughout
  // the window.
  for (int value = 0; value < TrendValueCount; ++value) PaintStrip(dc, value, right);
  PaintTimeAxis(dc, right);
}

void TrendWindow::PaintStrip(HDC dc, int value, Clock::time_point right) {
  const RECT plot = TrendPlotRect(value);
  RECT edge = plot;
  InflateRect(&edge, EdgeWidth, EdgeWidth);
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  FillRect(dc, &plot, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  const std::optional<ValueScale> scale = ScaleOf(value);
  // PaintLine selects another pen into the same context, so the one found here is kept until both
  // are done.
  HGDIOBJ previousPen = SelectObject(dc, GridPen);
  // Minute lines, where the time axis has its labels.
  const auto minute = std::chrono::floor<std::chrono::minutes>(right);
  // The far end is excluded, which gives five lines: with 14:07:20 at the right edge they stand at
  // 14:07 down to 14:03.
  for (auto m = minute; m > right - TrendSpan; m -= std::chrono::minutes(1)) {
    const int x = ColumnOf(m, right);
    MoveToEx(dc, x, plot.top, nullptr);
    LineTo(dc, x, plot.bottom);
  }
  SetTextColor(dc, RGB(0, 0, 0));
  // Without a scale the strip keeps its minute lines, name and latest text, but has no value grid
  // or line.
  if (scale) {
    const int height = plot.bottom - plot.top;
    for (double tick : scale->Ticks) {
      // Rows count downwards, so the highest value has offset 0. In the 86 rows of a plot, 5 on a
      // scale of 0 to 10 gives 42.5, rounded to row 43 from the top.
      const int y =
          plot.top + Round((scale->High - tick) / (scale->High - scale->Low) * (height - 1));
      MoveToEx(dc, plot.left, y, nullptr);
      LineTo(dc, plot.right, y);
      const std::string label = FixedText(scale->Decimals, static_cast<float>(tick));
      RECT r{2, y - 7, TrendLabelsRight(), y + 8};
      DrawTextA(dc, label.c_str(), -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Drawn after the grid so that the line lies over it.
    PaintLine(dc, value, *scale, right);
  }
  SelectObject(dc, previousPen);

  RECT legend = TrendLegendRect(value);
  SetTextColor(dc, TrendColour(value));
  RECT name = legend;
  name.bottom = name.top + 16;
  DrawTextA(dc, TrendValueName(value), -1, &name, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  const std::string latest = LatestText(value);
  RECT text = legend;
  text.top = legend.top + 18;
  text.bottom = text.top + 16;
  DrawTextA(dc, latest.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// Expects High above Low, as ScaleOf ensures, and leaves its pen selected for PaintStrip to
// replace.
void TrendWindow::PaintLine(HDC dc, int value, const ValueScale& scale, Clock::time_point right) {
  const RECT plot = TrendPlotRect(value);
  const int height = plot.bottom - plot.top;
  SelectObject(dc, Pens[value]);
  bool joined = false;
  POINT last{};
  Clock::time_point lastWhen{};
  for (std::size_t i = 0; i < Held.Count(); ++i) {
    const TrendSample& s = Held.At(i);
    const std::optional<double> v = PlottedValue(s, value);
    if (!v) {
      // A gap breaks the line however close in time its neighbours are.
      joined = false;
      continue;
    }
    const int y =
        std::clamp(plot.top + Round((scale.High - *v) / (scale.High - scale.Low) * (height - 1)),
                   plot.top, plot.bottom - 1);
    // With x held to the last column, the dot's end point is at most plot.right, which LineTo does
    // not draw, so the edge stays untouched.
    const POINT p{std::clamp(ColumnOf(s.When, right), plot.left, plot.right - 1), y};
    // Exactly 3 s apart still joins; 4 s does not.
    if (joined && s.When - lastWhen <= TrendJoinLimit) {
      MoveToEx(dc, last.x, last.y, nullptr);
      LineTo(dc, p.x, p.y);
    }
    // LineTo leaves out its end point: each point is set on its own, so a lone reading between
    // two gaps shows as a dot.
    MoveToEx(dc, p.x, p.y, nullptr);
    LineTo(dc, p.x + 1, p.y);
    joined = true;
    last = p;
    lastWhen = s.When;
  }
}

void TrendWindow::PaintTimeAxis(HDC dc, Clock::time_point right) {
  SetTextColor(dc, RGB(0, 0, 0));
  const auto minute = std::chrono::floor<std::chrono::minutes>(right);
  // The same steps as the minute lines in PaintStrip; change both together, or the labels no
  // longer stand under their lines.
  for (auto m = minute; m > right - TrendSpan; m -= std::chrono::minutes(1)) {
    const int x = ColumnOf(m, right);
    const std::string label = ClockText(m);
    // The label is centred on its line in 60 units; minutes lie about 88 columns apart, so
    // neighbours do not overlap.
    RECT r{x - 30, TrendAxisTop(), x + 30, TrendAxisTop() + 16};
    DrawTextA(dc, label.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void TrendWindow::ChildNotify(WindowMessage& msg, UINT id) {
  if (id == TrendSaveCsvId) {
    ChooseAndSaveCsv();
    return;
  }
  Window::ChildNotify(msg, id);
}
