// An open or save dialog as a program of its own on the X server DISPLAY names, for the
// end-to-end tests: `file_dialog open|save FOLDER` prints "chosen PATH" (UTF-8) or
// "none ERROR" (CommDlgExtendedError) when the dialog ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Windows.h"
#include "platform/start/DisplayStart.h"
#include "text/CodePage1250.h"
#include "text/Cp1250Literal.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "save") != 0)) {
    std::fprintf(stderr, "usage: file_dialog open|save FOLDER\n");
    return 2;
  }
  if (!platform::StartDisplay()) {
    std::fprintf(stderr, "file_dialog: no X display (set DISPLAY)\n");
    return 1;
  }
  bool save = std::strcmp(argv[1], "save") == 0;
  std::string folder = codepage::Cp1250FromUtf8(argv[2]);
  char path[1024] = {};
  OPENFILENAMEA request;
  request.lpstrFilter = "Konfigurace (*.json)\0*.json\0Všechny soubory (*.*)\0*.*\0"_cp1250;
  request.nFilterIndex = 1;
  request.lpstrFile = path;
  request.nMaxFile = sizeof path;
  request.lpstrInitialDir = folder.c_str();
  request.lpstrDefExt = "json";
  request.Flags =
      OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  BOOL chosen = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
  if (chosen) {
    std::printf("chosen %s\n", codepage::Utf8FromCp1250(path).c_str());
  } else {
    std::printf("none %u\n", static_cast<unsigned>(CommDlgExtendedError()));
  }
  std::fflush(stdout);
  return 0;
}
