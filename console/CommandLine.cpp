// The command line: GNU-style long options, "--name value" or "--name=value". Its texts are
// Czech like the window's, in UTF-8 as the terminal shows them.
#include "console/CommandLine.h"

#include <string_view>

#ifndef ZAVIX_VERSION
#define ZAVIX_VERSION ""
#endif

namespace {

// Scans the arguments once from left to right, fills the caller's options and answers whether to
// start or which status to exit with. ParseCommandLine prints nothing itself: it leaves the text
// in out, and toStdout tells requested output from an error message. The first help, version or
// bad argument ends the scan.
constexpr const char* Usage =
    "Použití: zavix-config [--port NÁZEV] [--log SOUBOR] [--trend]\n"
    "Nastavuje měřicí převodník ZAVIX po sériové lince (program pro pracovní plochu).\n"
    "\n"
    "  --port NÁZEV   při startu vybere port NÁZEV, jak jej ukazuje seznam portů (ttyUSB0,\n"
    "                 ttyS0 nebo virtuální port jako SIM1), nebo jeho zařízení (/dev/ttyUSB0,\n"
    "                 /dev/serial/by-id/..., terminál, na který virtuální port vede),\n"
    "                 a připojí se k převodníku na něm\n"
    "  --log SOUBOR   každý odeslaný a přijatý rámec připíše do SOUBORU: místní čas, směr\n"
    "                 (-> odeslaný, <- přijatý), název příkazu a bajty šestnáctkově\n"
    "  --trend        otevře okno Průběh hodnot (s portem z --port začne číst živé hodnoty)\n"
    "  --help         vypíše tuto nápovědu a skončí\n"
    "  --version      vypíše verzi a skončí\n"
    "\n"
    "Bez voleb se okno otevře bez vybraného portu. Simulátor převodníku: zavix-sim --name SIM1\n"
    "Návratový kód: 0 po zavření okna, 1 bez displeje, 2 pro chybný příkazový řádek.\n";

constexpr const char* TryHelp = "Zkuste 'zavix-config --help'.\n";

std::string Version() {
  std::string_view number = ZAVIX_VERSION;
  // An empty number is printed as 0.0.0, so the line has a version in it.
  return "zavix-config " + std::string(number.empty() ? "0.0.0" : number) + "\n";
}

}  // namespace

// options is not reset here: what no argument sets keeps the value it came with, and after an
// error the earlier arguments' values remain.
int ParseCommandLine(int argc, const char* const* argv, ConsoleOptions& options, std::string& out,
                     bool& toStdout) {
  toStdout = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::string value;
    bool hasValue = false;
    // The split is at the first '=', so "--log=a=b" gives the name "--log" and the value "a=b".
    // hasValue keeps "--port=" (given but empty, refused below) apart from "--port" (the value is
    // the next argument).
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
    // With a value, as in "--trend=1", this does not match and the argument is refused as unknown.
    if (name == "--trend" && !hasValue) {
      options.Trend = true;
      continue;
    }
    if (name == "--port" || name == "--log") {
      if (!hasValue) {
        if (i + 1 >= argc) {
          out = "zavix-config: " + std::string(name) + " potřebuje hodnotu\n" + TryHelp;
          return 2;
        }
        // Advancing i consumes the value, so the loop does not read it again as an option.
        value = argv[++i];
      }
      if (value.empty()) {
        out = "zavix-config: " + std::string(name) + " potřebuje neprázdnou hodnotu\n";
        return 2;
      }
      (name == "--port" ? options.Port : options.LogFile) = value;
      // A repeated option replaces the value given before.
      continue;
    }
    out = "zavix-config: neznámá volba '" + std::string(arg) + "'\n" + TryHelp;
    return 2;
  }
  return -1;
}
