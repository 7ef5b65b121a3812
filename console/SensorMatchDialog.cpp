// The sensor matching dialog on template 7: the entries, the fit, its figures and its plot,
// drawn with the window's own drawing into the area the template leaves free.
#include "console/SensorMatchDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/EntryFields.h"
#include "conversions/ScaleTicks.h"
#include "conversions/SensorConstants.h"
#include "conversions/ToleranceClass.h"
#include "framework/ComboBox.h"
#include "framework/NumericEdit.h"
#include "platform/WinGdi.h"
#include "resources/ConsoleResources.h"
#include "text/Cp1250Literal.h"

namespace {

// The curve list: the catalogue's models, then these two.
const char* const ConstantsItem = "Konstanty";
// EnteredCurve recognises these two by position, so they must be added right after the models and
// in this order: with 5 models, the constants sit at index 5 and the points at index 6.
const char* const PointsItem = "Body z CSV";

const char* const OutOfRangeText = "Hodnoty jsou mimo pracovní rozsah!"_cp1250;
const char* const NotMonotonicText = "Polynom není v rozsahu monotónní!"_cp1250;
const char* const NotCarriedText = "Koeficienty tohoto stupně nelze uložit!"_cp1250;
const char* const NoFileText = "Soubor s body nelze přečíst!"_cp1250;
const char* const FewPointsText = "Body nestačí k výpočtu konstant!"_cp1250;
const char* const ConstantsText = "Konstanty čidla nejsou platné!"_cp1250;

constexpr const char* ConstantNames[4] = {"R0", "A", "B", "C"};

// All four doubles are passed every time and the format uses as many as it names; the rest are
// ignored. Each conversion must therefore be one for a double, and text beyond 95 characters is
// cut.
std::string Printed(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A file that can't be opened and a parse that is refused both answer false, so the caller has one
// message for the two.
bool ReadPoints(const std::string& path, std::vector<CalibrationPoint>& points) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  int bad = 0;
  return ParseCalibrationPoints(text.str(), points, bad);
}

}  // namespace

SensorMatchDialog::SensorMatchDialog(WindowObject* parent, std::optional<RangeFit>* result)
    : GreyDialog(parent, MAKEINTRESOURCEA(SensorMatchDialogTemplateId)) {
  CurveBox = new ComboBox(this, SensorMatchCurveBoxId, 0);
  // The four edits' ids must run on from that of R0, in the order R0, A, B, C.
  for (int i = 0; i < 4; ++i) ConstantEdits[i] = new NumericEdit(this, SensorMatchR0EditId + i);
  MinEdit = new NumericEdit(this, SensorMatchMinEditId);
  MaxEdit = new NumericEdit(this, SensorMatchMaxEditId);
  DegreeBox = new ComboBox(this, SensorMatchDegreeBoxId, 0);
  Result = result;
}

void SensorMatchDialog::Setup() {
  GreyDialog::Setup();
  for (const SensorModel* model : Catalogue) CurveBox->AddString(model->ModelName);
  CurveBox->AddString(ConstantsItem);
  CurveBox->AddString(PointsItem);
  CurveBox->SetSelIndex(0);
  // The list index doubles as the degree Compute requests: index 0 is "auto", index 3 is degree 3.
  DegreeBox->AddString("auto");
  for (int n = 1; n <= 9; ++n) DegreeBox->AddString(std::to_string(n).c_str());
  DegreeBox->SetSelIndex(0);
  // Selecting an item from code sends no CBN_SELCHANGE, so the first model's values have to be
  // filled in here.
  ShowModel();
}

// A catalogue model shows its constants (the platinum ones; a nickel equation has others) and
// its limits as the range.
void SensorMatchDialog::ShowModel() {
  // List indexes count from 0 and the catalogue from 1. The last two items find no model and leave
  // the fields as they are, so typing can start from the constants shown last.
  const SensorModel* model = Catalogue.At(static_cast<int>(CurveBox->GetSelIndex()) + 1);
  if (model == nullptr) return;
  const bool platinum = dynamic_cast<const Pt100Sensor*>(model) != nullptr;
  namespace k = sensorconstants;
  const double constants[4] = {model->NominalResistance, k::PlatinumA, k::PlatinumB, k::PlatinumC};
  for (int i = 0; i < 4; ++i) {
    if (i == 0 || platinum)
      ConstantEdits[i]->SetFloat(static_cast<float>(constants[i]));
    else
      SetWindowTextA(ConstantEdits[i]->Handle, "");
  }
  MinEdit->SetInteger(model->MinTemperature);
  MaxEdit->SetInteger(model->MaxTemperature);
}

// A combo box also notifies about focus and dropping down; reacting to those too would overwrite a
// range the user has typed.
void SensorMatchDialog::ChildNotify(WindowMessage& msg, UINT id) {
  switch (id) {
    case SensorMatchCurveBoxId:
      if (HIWORD(msg.WParam) == CBN_SELCHANGE) ShowModel();
      break;
    case SensorMatchComputeButtonId:
      Compute();
      break;
    default:
      GreyDialog::ChildNotify(msg, id);
  }
}

std::optional<ProbeCurve> SensorMatchDialog::EnteredCurve() {
  const int choice = static_cast<int>(CurveBox->GetSelIndex());
  // A catalogue choice takes the curve from the model itself, so edits made in the constant fields
  // don't count here.
  if (const SensorModel* model = Catalogue.At(choice + 1)) return CatalogueCurve(*model);
  if (choice == Catalogue.Count() + 1) {
    std::vector<CalibrationPoint> points;
    if (!ReadPoints(WindowText(GetDlgItem(Handle, SensorMatchFileEditId)), points)) {
      MessageBoxA(Handle, NoFileText, WindowText(Handle).c_str(), MB_OK | MB_ICONERROR);
      return std::nullopt;
    }
    // The points are reduced to the four constants first, and from there follow the same path as
    // typed ones.
    const CalibrationFit fit = FitCalibration(points);
    if (!fit.Ok()) {
      MessageBoxA(Handle, FewPointsText, WindowText(Handle).c_str(), MB_OK | MB_ICONERROR);
      return std::nullopt;
    }
    return PlatinumCurve("", fit.Constants);
  }
  float k[4] = {};
  for (int i = 0; i < 4; ++i)
    if (!ReadFloatField(Handle, ConstantEdits[i], ConstantNames[i], k[i])) return std::nullopt;
  // The comparisons are negated so that a NaN, which compares false with everything, is refused as
  // well. One infinite or NaN value among A, B and C makes their sum non-finite; B and C may be
  // zero or negative.
  if (!(k[0] > 0) || !std::isfinite(k[1] + k[2] + k[3]) || !(k[1] > 0)) {
    MessageBoxA(Handle, ConstantsText, WindowText(Handle).c_str(), MB_OK | MB_ICONERROR);
    return std::nullopt;
  }
  return PlatinumCurve("", {k[0], k[1], k[2], k[3]});
}

bool SensorMatchDialog::Compute() {
  std::optional<ProbeCurve> curve = EnteredCurve();
  if (!curve) return false;
  float t1 = 0, t2 = 0;
  if (!ReadFloatField(Handle, MinEdit, "Min", t1) || !ReadFloatField(Handle, MaxEdit, "Max", t2))
    return false;
  RangeFitRequest request;
  request.T1 = t1;
  request.T2 = t2;
  // With nothing selected the index is -1, which is raised to 0 and so means "auto".
  request.Degree = std::max(0, static_cast<int>(DegreeBox->GetSelIndex()));
  RangeFit fit = FitRange(*curve, request);
  if (!fit.Ok()) {
    const char* text = fit.Refusal == FitRefusal::NotMonotonic ? NotMonotonicText
                       : fit.Refusal == FitRefusal::NotCarried ? NotCarriedText
                                                               : OutOfRangeText;
    MessageBoxA(Handle, text, WindowText(Handle).c_str(), MB_OK | MB_ICONERROR);
    return false;
  }
  // Fit is replaced only once the new one has succeeded, so after a refusal the figures and the
  // plot still belong together. ShowFit and the later repaint both read it.
  Fit = std::move(fit);
  ShowFit();
  return true;
}

// Needs Fit to be set and its error curve to hold at least one temperature.
void SensorMatchDialog::ShowFit() {
  const ErrorCurve& e = Fit->Errors;
  const std::string degrees = " °C"_cp1250;
  SetWindowTextA(GetDlgItem(Handle, SensorMatchWorstId),
                 (Printed("%.5f", e.Worst) + degrees + Printed(" (n = %g)", Fit->Degree)).c_str());
  // Each row pairs an end's temperature with its error, because the tolerances printed beside it
  // depend on that temperature.
  const double ends[2][2] = {{e.Temperature.front(), e.AtLow}, {e.Temperature.back(), e.AtHigh}};
  for (int i = 0; i < 2; ++i) {
    const double t = ends[i][0];
    const std::string text =
        Printed("%+.5f", ends[i][1]) + degrees +
        Printed(" (AA %.2f, A %.2f, B %.2f)", ToleranceAt(ToleranceClass::AA, t),
                ToleranceAt(ToleranceClass::A, t), ToleranceAt(ToleranceClass::B, t));
    SetWindowTextA(GetDlgItem(Handle, i == 0 ? SensorMatchLowEndId : SensorMatchHighEndId),
                   text.c_str());
  }
  // The 12 extra dialog units take in the temperature labels below the frame. They are drawn
  // without a background, so the old ones must be erased or the new text would overlap them.
  RECT area = {SensorMatchPlotArea[0], SensorMatchPlotArea[1], SensorMatchPlotArea[2],
               SensorMatchPlotArea[3] + 12};
  MapDialogRect(Handle, &area);
  InvalidateRect(Handle, &area, TRUE);
}

void SensorMatchDialog::Dispatch(WindowMessage& msg) {
  if (msg.Message == WM_PAINT) {
    OnPaint();
    msg.Result = 1;
    return;
  }
  GreyDialog::Dispatch(msg);
}

// White area, a frame, the zero line, the scale at round values with its labels, and the error
// curve in red: each pixel column joins the least and the largest error that falls in it.
void SensorMatchDialog::OnPaint() {
  // Needed even when there is no fit to draw: without BeginPaint the area stays invalid and
  // WM_PAINT keeps coming.
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle, &paint);
  RECT area = {SensorMatchPlotArea[0], SensorMatchPlotArea[1], SensorMatchPlotArea[2],
               SensorMatchPlotArea[3]};
  MapDialogRect(Handle, &area);
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // A single temperature would make t2 - t1 zero, which the column calculation divides by.
  if (Fit && Fit->Errors.Temperature.size() > 1) {
    const ErrorCurve& e = Fit->Errors;
    // The floor keeps the scale above zero when the fit is exact, since y divides by it.
    const double scale = RoundStepAbove(std::max(e.Worst, 1e-6));
    const int left = area.left + 1, right = area.right - 2, top = area.top + 1,
              bottom = area.bottom - 2;
    const double t1 = e.Temperature.front(), t2 = e.Temperature.back();
    // Zero lands in the middle, +scale at the top and -scale at the bottom. With top 10, bottom
    // 110 and scale 0.02, an error of 0.01 gives 60 - 25 = 35.
    auto y = [&](double v) {
      return static_cast<int>(std::lround((top + bottom) / 2.0 - v / scale * (bottom - top) / 2.0));
    };
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, grey);
    MoveToEx(dc, left, y(0), nullptr);
    LineTo(dc, right + 1, y(0));
    SelectObject(dc, red);
    const int columns = right - left + 1;
    // Starting from opposite infinities leaves low above high in a column that receives no sample,
    // which is how the drawing loop knows to skip it.
    std::vector<double> low(columns, INFINITY), high(columns, -INFINITY);
    for (std::size_t i = 0; i < e.Temperature.size(); ++i) {
      // Rounds to the nearest column: over 0 to 100 degrees and 201 columns, 25 degrees gives
      // 50.5, so column 50. The clamp keeps the index inside the vectors.
      const int c =
          std::clamp(static_cast<int>((e.Temperature[i] - t1) / (t2 - t1) * (columns - 1) + 0.5), 0,
                     columns - 1);
      low[c] = std::min(low[c], e.Error[i]);
      high[c] = std::max(high[c], e.Error[i]);
    }
    int lastY = y(e.Error.front());
    for (int c = 0; c < columns; ++c) {
      if (!(low[c] <= high[c])) continue;
      // Stretches the column's line to the middle of the previous drawn one so the curve has no
      // vertical gaps. With lastY 40 and a span of 50 to 55, it runs from 40 to 55. LineTo leaves
      // out its end point, hence the + 1.
      MoveToEx(dc, left + c, std::min(lastY, y(high[c])), nullptr);
      LineTo(dc, left + c, std::max(lastY, y(low[c])) + 1);
      MoveToEx(dc, left + c, y(high[c]), nullptr);
      LineTo(dc, left + c, y(low[c]) + 1);
      lastY = y((low[c] + high[c]) / 2);
    }
    // A pen must not be deleted while it is selected into the device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(grey);
    DeleteObject(red);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const std::string up = Printed("+%g", scale), down = Printed("-%g", scale);
    TextOutA(dc, left + 2, top + 1, up.c_str(), static_cast<int>(up.size()));
    SIZE size{};
    // The text's height is needed to set the lower label just above the bottom edge.
    GetTextExtentPoint32A(dc, down.c_str(), static_cast<int>(down.size()), &size);
    TextOutA(dc, left + 2, bottom - size.cy, down.c_str(), static_cast<int>(down.size()));
    const std::string from = Printed("%g", t1), to = Printed("%g", t2);
    TextOutA(dc, area.left, area.bottom + 1, from.c_str(), static_cast<int>(from.size()));
    GetTextExtentPoint32A(dc, to.c_str(), static_cast<int>(to.size()), &size);
    TextOutA(dc, area.right - size.cx, area.bottom + 1, to.c_str(), static_cast<int>(to.size()));
  }
  EndPaint(Handle, &paint);
}

// Fits again from the current entries, so what is handed over matches the fields even if they
// changed after the last computation. A refusal keeps the dialog open and leaves the caller's
// result untouched.
void SensorMatchDialog::Ok(WindowMessage& msg) {
  if (!Compute()) return;
  *Result = Fit;
  GreyDialog::Ok(msg);
}
