// The command line: GNU-style long options, "--name value" or "--name=value".
#include "console/CommandLine.h"

#include <string_view>

#ifndef ZAVIX_VERSION
#define ZAVIX_VERSION ""
#endif

namespace {

constexpr const char* Usage =
    "Usage: zavix-config [--port NAME] [--log FILE]\n"
    "Configures a ZAVIX measuring converter over a serial line (a desktop program).\n"
    "\n"
    "  --port NAME  select the port NAME (ttyUSB0, SIM1, or its device: /dev/ttyUSB0,\n"
    "               /dev/serial/by-id/..., the terminal /dev/pts/3 a virtual port leads to)\n"
    "               at start and connect to it\n"
    "  --log FILE   append every frame sent and received to FILE: local time, direction\n"
    "               (-> sent, <- received), the command's name and the bytes in hex\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Without options the window opens with no port selected.\n"
    "Exit status: 0 when the window was closed, 1 without a display, 2 for a bad command line.\n";

std::string Version() {
  std::string_view number = ZAVIX_VERSION;
  return "zavix-config " + std::string(number.empty() ? "0.0.0" : number) + "\n";
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, ConsoleOptions& options, std::string& out,
                     bool& toStdout) {
  toStdout = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::string value;
    bool hasValue = false;
    if (std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != arg.npos) {
      name = arg.substr(0, equals);
      value = std::string(arg.substr(equals + 1));
      hasValue = true;
    }
    if (name == "--help" || name == "-h") {
      out = Usage;
      toStdout = true;
      return 0;
    }
    if (name == "--version") {
      out = Version();
      toStdout = true;
      return 0;
    }
    if (name == "--port" || name == "--log") {
      if (!hasValue) {
        if (i + 1 >= argc) {
          out = "zavix-config: " + std::string(name) +
                " needs a value\n"
                "Try 'zavix-config --help'.\n";
          return 2;
        }
        value = argv[++i];
      }
      if (value.empty()) {
        out = "zavix-config: " + std::string(name) + " needs a value that is not empty\n";
        return 2;
      }
      (name == "--port" ? options.Port : options.LogFile) = value;
      continue;
    }
    out = "zavix-config: unknown option '" + std::string(arg) + "'\nTry 'zavix-config --help'.\n";
    return 2;
  }
  return -1;
}
