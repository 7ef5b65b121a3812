// cairo bound at the first picture, through the platform's loader.
#include "plots/CairoLibrary.h"

#include <mutex>

#include "platform/WinBase.h"
#include "platform/kernel/Module.h"

namespace loaded_cairo {

namespace {

constexpr const char* CairoName = "libcairo.so.2";
constexpr const char* FontconfigName = "libfontconfig.so.1";

std::once_flag loadOnce;
std::string loadError;
bool loaded = false;
// fontconfig's end, from the copy cairo itself loaded.
void (*fcFini)() = nullptr;

template <typename Pointer>
void Bind(HMODULE library, const char* name, Pointer& pointer, std::string& missing) {
  if (!platform::BindFunction(library, name, pointer) && missing.empty()) missing = name;
}

void Load() {
  HMODULE cairo = LoadLibraryA(CairoName);
  if (cairo == nullptr) {
    loadError = std::string("pictures need cairo, and ") + CairoName + " cannot be loaded";
    return;
  }
  std::string missing;
#define ZAVIX_CAIRO_BIND(name) Bind(cairo, #name, name, missing);
  ZAVIX_CAIRO_FUNCTIONS(ZAVIX_CAIRO_BIND)
#undef ZAVIX_CAIRO_BIND
  if (!missing.empty()) {
#define ZAVIX_CAIRO_CLEAR(name) name = nullptr;
    ZAVIX_CAIRO_FUNCTIONS(ZAVIX_CAIRO_CLEAR)
#undef ZAVIX_CAIRO_CLEAR
    loadError = std::string(CairoName) + " has no " + missing;
    FreeLibrary(cairo);
    return;
  }
  // cairo finds its fonts with fontconfig, so the library is there already; without it only the
  // release at the end is left out.
  if (HMODULE fontconfig = LoadLibraryA(FontconfigName)) {
    std::string none;
    Bind(fontconfig, "FcFini", fcFini, none);
  }
  loadError.clear();
  loaded = true;
}

}  // namespace

std::string LoadCairo() {
  std::call_once(loadOnce, Load);
  return loadError;
}

void ReleaseCairoFonts() {
  if (!loaded) return;
  cairo_debug_reset_static_data();
  if (fcFini != nullptr) fcFini();
}

}  // namespace loaded_cairo
