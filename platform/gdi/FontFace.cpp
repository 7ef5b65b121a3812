// FreeType, and fontconfig for a family other than the known one, behind the create/free pairs
// of FontFace.h.
#include "platform/gdi/FontFace.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/WinBase.h"
#include "platform/kernel/Module.h"

namespace platform {

struct FontFace {
  FT_Library Library = nullptr;
  FT_StreamRec Stream{};  // the font file, read as FreeType asks; it lives as long as Face
  FT_Face Face = nullptr;
  std::string File;
  int PixelSize = 0;
  FontMetrics Metrics;
  std::unordered_map<char32_t, Glyph> Glyphs;
  std::map<int, FontFace*> Scaled;  // the larger sizes of this face, by scale
};

namespace {

// fontconfig, loaded when a family other than the known one is first asked for: the console's
// own font is opened from its file, so it never maps the library nor the XML parser it brings.
// Each function keeps fontconfig's own name, as a pointer of this namespace.
#define ZAVIX_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigSubstitute)               \
  X(FcDefaultSubstitute)              \
  X(FcFini)                           \
  X(FcFontMatch)                      \
  X(FcInit)                           \
  X(FcNameParse)                      \
  X(FcPatternDestroy)                 \
  X(FcPatternGetString)

namespace loaded_fontconfig {
#define ZAVIX_FONTCONFIG_POINTER(name) decltype(&::name) name = nullptr;
ZAVIX_FONTCONFIG_FUNCTIONS(ZAVIX_FONTCONFIG_POINTER)
#undef ZAVIX_FONTCONFIG_POINTER
}  // namespace loaded_fontconfig

// Binds every function above, once; false when the library or one of them is not there.
bool LoadFontconfig() {
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE library = LoadLibraryA("libfontconfig.so.1");
    if (library == nullptr) return;
    bool all = true;
#define ZAVIX_FONTCONFIG_BIND(name) all = BindFunction(library, #name, loaded_fontconfig::name) && all;
    ZAVIX_FONTCONFIG_FUNCTIONS(ZAVIX_FONTCONFIG_BIND)
#undef ZAVIX_FONTCONFIG_BIND
    loaded = all;
  });
  return loaded;
}

// The file fontconfig picks for a family; empty when it has none.
std::string MatchFontFile(const char* family) {
  using namespace loaded_fontconfig;
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
    file = reinterpret_cast<const char*>(path);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// fontconfig keeps its configuration for the whole run; it is handed back at exit, so the
// leak checker of the sanitizer build sees nothing left over.
struct FontconfigSession {
  bool Started = false;
  bool Start() {
    if (!Started) Started = LoadFontconfig() && loaded_fontconfig::FcInit() == FcTrue;
    return Started;
  }
  ~FontconfigSession() {
    if (Started) loaded_fontconfig::FcFini();
  }
};

bool StartFontconfig() {
  static FontconfigSession session;
  return session.Start();
}

int RoundedPixels(FT_Pos value26Dot6) {
  return static_cast<int>((value26Dot6 + 32) >> 6);
}

// The font file is read where FreeType asks (the tables it keeps, each glyph as it is drawn)
// rather than mapped: a mapping of the file keeps every page near a touched one too, most of
// the 757 kB of the dialog font, against some 100 kB of tables read.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
  const int fd = stream->descriptor.value;
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: nonzero is an error
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

void CloseFontFile(FT_Stream stream) {
  close(stream->descriptor.value);
  stream->descriptor.value = -1;
}

// Hands the open file to the face's stream; FreeType closes it with the face (or when the face
// cannot be opened).
bool OpenFontStream(FontFace& face, const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return false;
  }
  face.Stream.size = static_cast<unsigned long>(st.st_size);
  face.Stream.descriptor.value = fd;
  face.Stream.read = ReadFontFile;
  face.Stream.close = CloseFontFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &face.Stream;
  if (FT_Open_Face(face.Library, &args, 0, &face.Face) == 0) return true;
  if (face.Stream.descriptor.value >= 0) CloseFontFile(&face.Stream);  // not closed by FreeType
  return false;
}

FontFace* OpenFace(const std::string& file, int pixelSize) {
  auto* face = new FontFace;
  face->File = file;
  face->PixelSize = pixelSize;
  if (FT_Init_FreeType(&face->Library) != 0) {
    delete face;
    return nullptr;
  }
  if (!OpenFontStream(*face, file) ||
      FT_Set_Pixel_Sizes(face->Face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    FontFaceFree(face);
    return nullptr;
  }
  const FT_Size_Metrics& m = face->Face->size->metrics;
  face->Metrics.Ascent = RoundedPixels(m.ascender);
  face->Metrics.Descent = RoundedPixels(-m.descender);
  face->Metrics.Height = face->Metrics.Ascent + face->Metrics.Descent;
  return face;
}

// Where Debian's fonts-dejavu-core puts the dialog font. Opened directly, the font costs no
// fontconfig start (its configuration, caches and parser: the better part of a megabyte and
// some milliseconds before the first window); any other family, or this one elsewhere, is asked
// of fontconfig.
constexpr const char* kKnownFiles[][2] = {
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
};

// The face of the known file for the family, when the file is there and holds that family.
FontFace* OpenKnownFace(const char* family, int pixelSize) {
  for (const auto& [name, file] : kKnownFiles) {
    if (std::string(name) != family) continue;
    FontFace* face = OpenFace(file, pixelSize);
    if (face && face->Face->family_name && std::string(face->Face->family_name) == family &&
        !(face->Face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC))) {
      return face;
    }
    FontFaceFree(face);
  }
  return nullptr;
}

}  // namespace

FontFace* FontFaceCreate(const char* family, int pixelSize) {
  if (FontFace* known = OpenKnownFace(family, pixelSize)) return known;
  if (!StartFontconfig()) return nullptr;
  std::string file = MatchFontFile(family);
  if (file.empty()) return nullptr;
  return OpenFace(file, pixelSize);
}

void FontFaceFree(FontFace* face) {
  if (!face) return;
  for (auto& [scale, scaled] : face->Scaled) FontFaceFree(scaled);
  if (face->Face) FT_Done_Face(face->Face);
  if (face->Library) FT_Done_FreeType(face->Library);
  delete face;
}

FontFace* FontFaceAtScale(FontFace* face, int scale) {
  if (!face || scale <= 1) return face;
  auto found = face->Scaled.find(scale);
  if (found != face->Scaled.end()) return found->second ? found->second : face;
  FontFace* scaled = OpenFace(face->File, face->PixelSize * scale);
  face->Scaled.emplace(scale, scaled);
  return scaled ? scaled : face;
}

FontMetrics FontFaceMetrics(const FontFace* face) {
  return face ? face->Metrics : FontMetrics{};
}

const Glyph* FontFaceGlyph(FontFace* face, char32_t character) {
  if (!face) return nullptr;
  auto found = face->Glyphs.find(character);
  if (found != face->Glyphs.end()) return &found->second;
  FT_UInt index = FT_Get_Char_Index(face->Face, character);
  if (FT_Load_Glyph(face->Face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0 ||
      FT_Render_Glyph(face->Face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return nullptr;
  }
  FT_GlyphSlot slot = face->Face->glyph;
  Glyph glyph;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = static_cast<int>(slot->bitmap.width);
  glyph.Rows = static_cast<int>(slot->bitmap.rows);
  glyph.Advance = RoundedPixels(slot->advance.x);
  glyph.Coverage.resize(static_cast<std::size_t>(glyph.Width) * glyph.Rows);
  for (int row = 0; row < glyph.Rows; ++row) {
    const unsigned char* source =
        slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
    for (int col = 0; col < glyph.Width; ++col) {
      glyph.Coverage[static_cast<std::size_t>(row) * glyph.Width + col] = source[col];
    }
  }
  return &face->Glyphs.emplace(character, std::move(glyph)).first->second;
}

}  // namespace platform
