// Drawing objects (stock, solid and system-colour brushes, pens, the dialog font), the system
// colours of the classic grey look, and the device contexts' colours, modes and selections.
#include <array>
#include <memory>
#include <unordered_set>

#include "platform/gdi/DeviceContext.h"

namespace platform {
namespace {

// Height about 13 px and an average character width about 6 px: the classic 8-point dialog font.
constexpr int kDialogFontPixels = 10;

// Holds the brushes and pens made by CreateSolidBrush and CreatePen, which DeleteObject takes out
// again. Stock and system-colour objects are not in it; IsStock recognises those by address.
std::unordered_set<HGDIOBJ>& LiveObjects() {
  static std::unordered_set<HGDIOBJ> objects;
  return objects;
}

// Tried tells a face not yet asked for from one that could not be opened, as Face is null in both
// cases. The destructor frees the face at exit.
struct FaceHolder {
  FontFace* Face = nullptr;
  bool Tried = false;
  ~FaceHolder() { FontFaceFree(Face); }
};

// It is constexpr so that the constinit objects below can be built from it. Face stays null, even
// for a font.
constexpr HGDIOBJ__ MakeStock(GdiKind kind, COLORREF colour, bool null = false) {
  HGDIOBJ__ object;
  object.Kind = kind;
  object.Colour = colour;
  object.Null = null;
  object.Stock = true;
  return object;
}

constexpr int kSysColourCount = 31;

constexpr COLORREF ClassicColour(int index) {
  switch (index) {
    case COLOR_SCROLLBAR:
      return RGB(192, 192, 192);
    case COLOR_BACKGROUND:
      return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION:
      return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION:
      return RGB(128, 128, 128);
    case COLOR_MENU:
      return RGB(192, 192, 192);
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
      return RGB(0, 0, 0);
    case COLOR_MENUTEXT:
      return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
      return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
      return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
      return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
      return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
      return RGB(128, 128, 128);
    case COLOR_GRAYTEXT:
      return RGB(128, 128, 128);
    case COLOR_BTNTEXT:
      return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT:
      return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
      return RGB(0, 0, 0);
    case COLOR_3DLIGHT:
      return RGB(223, 223, 223);
    default:
      return RGB(192, 192, 192);
  }
}

// The brushes sit in one array in index order; IsStock tests its address range, and ResolveBrush
// and GetSysColorBrush index into it.
std::array<HGDIOBJ__, kSysColourCount>& SysColourBrushes() {
  static std::array<HGDIOBJ__, kSysColourCount> brushes = [] {
    std::array<HGDIOBJ__, kSysColourCount> made;
    for (int i = 0; i < kSysColourCount; ++i) made[i] = MakeStock(GdiKind::Brush, ClassicColour(i));
    return made;
  }();
  return brushes;
}

// The addresses of these objects are the handles given out. With constinit they are ready before
// any start-up code runs, so their use does not depend on initialisation order.
constinit HGDIOBJ__ gWhiteBrush = MakeStock(GdiKind::Brush, RGB(255, 255, 255));
constinit HGDIOBJ__ gLightGreyBrush = MakeStock(GdiKind::Brush, RGB(192, 192, 192));
constinit HGDIOBJ__ gGreyBrush = MakeStock(GdiKind::Brush, RGB(128, 128, 128));
constinit HGDIOBJ__ gDarkGreyBrush = MakeStock(GdiKind::Brush, RGB(64, 64, 64));
constinit HGDIOBJ__ gBlackBrush = MakeStock(GdiKind::Brush, RGB(0, 0, 0));
constinit HGDIOBJ__ gNullBrush = MakeStock(GdiKind::Brush, 0, true);
constinit HGDIOBJ__ gWhitePen = MakeStock(GdiKind::Pen, RGB(255, 255, 255));
constinit HGDIOBJ__ gBlackPen = MakeStock(GdiKind::Pen, RGB(0, 0, 0));
constinit HGDIOBJ__ gNullPen = MakeStock(GdiKind::Pen, 0, true);
// Its Face is filled in when GetStockObject is asked for a font; until then FaceOf falls back to
// the same dialog face.
constinit HGDIOBJ__ gDialogFont = MakeStock(GdiKind::Font, 0);

// Compares addresses only and never reads the object, so it can be asked about a handle that has
// already been deleted.
bool IsStock(HGDIOBJ object) {
  if (!object) return false;
  auto& sys = SysColourBrushes();
  if (object >= &sys[0] && object <= &sys[kSysColourCount - 1]) return true;
  for (HGDIOBJ stock : {&gWhiteBrush, &gLightGreyBrush, &gGreyBrush, &gDarkGreyBrush, &gBlackBrush,
                        &gNullBrush, &gWhitePen, &gBlackPen, &gNullPen, &gDialogFont}) {
    if (object == stock) return true;
  }
  return false;
}

std::unordered_set<HDC>& LiveDCs() {
  static std::unordered_set<HDC> dcs;
  return dcs;
}

}  // namespace

// The result of the first call is kept, even a failure, so a run without fonts does not search
// again at each text call. The holder owns the face; callers must not free it.
FontFace* DialogFontFace() {
  static FaceHolder holder;
  if (!holder.Tried) {
    holder.Tried = true;
    holder.Face = FontFaceCreate("DejaVu Sans", kDialogFontPixels);
    if (!holder.Face) holder.Face = FontFaceCreate("sans-serif", kDialogFontPixels);
  }
  return holder.Face;
}

bool IsLiveObject(HGDIOBJ object) {
  return IsStock(object) || LiveObjects().count(object) != 0;
}

bool IsLiveDC(HDC dc) {
  return dc && LiveDCs().count(dc) != 0;
}

HBRUSH ResolveBrush(HBRUSH brush) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // This must come before the handle is treated as a pointer: values 1 to 31 are indexes, not
  // addresses. Value 1 gives the brush of index 0, and 31 that of index 30.
  if (value >= 1 && value <= static_cast<std::uintptr_t>(kSysColourCount)) {
    return &SysColourBrushes()[value - 1];
  }
  // The liveness test stands first so that Kind is read only from an object that still exists.
  if (!IsLiveObject(brush) || brush->Kind != GdiKind::Brush) return nullptr;
  return brush;
}

FontFace* FaceOf(HDC dc) {
  if (dc && dc->Font && dc->Font->Face) return dc->Font->Face;
  return DialogFontFace();
}

// A COLORREF has red in its low byte and a surface pixel has blue there, so the two are swapped:
// RGB(0, 0, 128) is 0x00800000 as a colour and 0x00000080 as a pixel.
std::uint32_t SurfacePixelFromColour(COLORREF colour) {
  return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

COLORREF ColourFromSurfacePixel(std::uint32_t pixel) {
  return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8),
             static_cast<BYTE>(pixel));
}

// The context starts with a white brush, a black pen and the dialog font, so its selections are
// never null. It does not own the surface: DeleteContext frees the record alone.
HDC CreateContext(Surface* surface, POINT origin, RECT clip) {
  auto* dc = new HDC__;
  dc->Target = surface;
  dc->Origin = origin;
  dc->Clip = clip;
  dc->Brush = &gWhiteBrush;
  dc->Pen = &gBlackPen;
  dc->Font = &gDialogFont;
  LiveDCs().insert(dc);
  return dc;
}

void DeleteContext(HDC dc) {
  // Erasing first makes a null, unknown or already deleted context a no-op.
  if (LiveDCs().erase(dc) != 0) delete dc;
}

}  // namespace platform

using namespace platform;

HGDIOBJ GetStockObject(int object) {
  switch (object) {
    case WHITE_BRUSH:
      return &gWhiteBrush;
    case LTGRAY_BRUSH:
      return &gLightGreyBrush;
    case GRAY_BRUSH:
      return &gGreyBrush;
    case DKGRAY_BRUSH:
      return &gDarkGreyBrush;
    case BLACK_BRUSH:
      return &gBlackBrush;
    case NULL_BRUSH:
      return &gNullBrush;
    case WHITE_PEN:
      return &gWhitePen;
    case BLACK_PEN:
      return &gBlackPen;
    case NULL_PEN:
      return &gNullPen;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
      gDialogFont.Face = DialogFontFace();
      return &gDialogFont;
    default:
      return nullptr;
  }
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* brush = new HGDIOBJ__;
  brush->Kind = GdiKind::Brush;
  brush->Colour = colour & 0x00FFFFFF;
  LiveObjects().insert(brush);
  return brush;
}

// Width is ignored, and of the styles only PS_NULL makes a difference; LineTo draws the others as
// solid lines one unit wide.
HPEN CreatePen(int style, int width, COLORREF colour) {
  (void)width;
  auto* pen = new HGDIOBJ__;
  pen->Kind = GdiKind::Pen;
  pen->Colour = colour & 0x00FFFFFF;
  pen->Null = style == PS_NULL;
  LiveObjects().insert(pen);
  return pen;
}

BOOL DeleteObject(HGDIOBJ object) {
  // Stock objects are not in the live set and were not allocated with new, so they must leave
  // here: success is reported and nothing is freed.
  if (IsStock(object)) return TRUE;
  if (LiveObjects().erase(object) == 0) return FALSE;
  // A context that still has the object selected falls back to the default one, so it never
  // draws with freed memory.
  for (HDC dc : LiveDCs()) {
    if (dc->Brush == object) dc->Brush = &gWhiteBrush;
    if (dc->Pen == object) dc->Pen = &gBlackPen;
    if (dc->Font == object) dc->Font = &gDialogFont;
  }
  delete object;
  return TRUE;
}

// The kind of the object picks the slot, and the object it replaces is returned so that the caller
// can select it back. The index + 1 form that ResolveBrush accepts is refused here.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!IsLiveDC(dc) || !IsLiveObject(object)) return nullptr;
  HGDIOBJ* slot = object->Kind == GdiKind::Brush ? &dc->Brush
                  : object->Kind == GdiKind::Pen ? &dc->Pen
                                                 : &dc->Font;
  HGDIOBJ previous = *slot;
  *slot = object;
  return previous;
}

DWORD GetSysColor(int index) {
  // The 0 for a bad index is also the value of black, so a caller cannot tell them apart.
  if (index < 0 || index >= kSysColourCount) return 0;
  return ClassicColour(index);
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColourCount) return nullptr;
  return &SysColourBrushes()[index];
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  if (!IsLiveDC(dc)) return CLR_INVALID;
  COLORREF previous = dc->Background;
  // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, which signals a
  // dead context.
  dc->Background = colour & 0x00FFFFFF;
  return previous;
}

COLORREF GetBkColor(HDC dc) {
  return IsLiveDC(dc) ? dc->Background : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  if (!IsLiveDC(dc)) return CLR_INVALID;
  COLORREF previous = dc->Text;
  dc->Text = colour & 0x00FFFFFF;
  return previous;
}

COLORREF GetTextColor(HDC dc) {
  return IsLiveDC(dc) ? dc->Text : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
  // 0 is neither of the two modes, so it can stand for failure; the mode is then left as it was.
  if (!IsLiveDC(dc) || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int previous = dc->BackgroundMode;
  dc->BackgroundMode = mode;
  return previous;
}

int GetBkMode(HDC dc) {
  return IsLiveDC(dc) ? dc->BackgroundMode : 0;
}
