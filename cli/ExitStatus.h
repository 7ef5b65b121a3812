// The command line's exit statuses, the same for every command and documented in --help and the
// manual page.
#pragma once

enum ExitStatus : int {
  ExitOk = 0,
  ExitDifferences = 1,   // diff: the two configurations differ
  ExitUsage = 2,         // a bad command line or a document that is refused
  ExitOtherFamily = 3,   // the converter identified itself as another family
  ExitLinkFailure = 4,   // the port could not be opened or nothing answered
  ExitPartialRead = 5,   // some values could not be read
  ExitWriteRefused = 6,  // a write was refused, failed, or read back different; or locked
};

// Several ports: the highest status of any of them.
inline int WorstStatus(int a, int b) {
  return a > b ? a : b;
}
