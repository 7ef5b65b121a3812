// The start of the display: the backend chosen and installed, the predefined classes registered
// before any window is made by class name.
#include "platform/start/DisplayStart.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/Windows.h"
#include "platform/controls/PredefinedClasses.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/DisplayScale.h"
#include "platform/x11/X11Backend.h"

namespace platform {
namespace {

// No display server: the surfaces live in memory and input comes only from the Inject calls.
class HeadlessBackend : public DisplayBackend {
 public:
  explicit HeadlessBackend(int scale) : scale_(std::clamp(scale, 1, MaxDisplayScale)) {}
  int ScaleFactor() override { return scale_; }

 private:
  int scale_;
};

}  // namespace

bool StartDisplay() {
  RegisterPredefinedClasses();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  std::unique_ptr<DisplayBackend> backend = X11Backend::Open();
  if (!backend) return false;
  SetDisplayBackend(std::move(backend));
  return true;
}

void StartHeadless(int scale) {
  RegisterPredefinedClasses();
  SetDisplayBackend(std::make_unique<HeadlessBackend>(scale));
}

}  // namespace platform

// A program that makes its windows before it starts the display (the console does) asks for the
// predefined classes here.
void InitCommonControls() {
  RegisterPredefinedClasses();
}
