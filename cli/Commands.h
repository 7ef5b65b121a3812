// The commands of `zavix`, each answering its exit status (cli/ExitStatus.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "configuration/Csv.h"

// Answers 0 even when the machine has no serial port; an empty list is a result, not a failure.
int RunPorts(bool json);
int RunRead(const std::vector<std::string>& ports, const std::optional<std::string>& output);
int RunDiff(const std::string& a, const std::string& b);

// As it stands by default, a request writes for real and keeps the unit check; a caller has to
// turn on DryRun or AnyUnit to change that.
struct ApplyRequest {
  bool DryRun = false;
  bool AnyUnit = false;
  std::vector<std::string> Sets;     // --set NAME=VALUE, for every unit
  std::optional<std::string> Each;   // --each units.csv
  std::optional<std::string> Reason;  // --reason
};
int RunApply(const std::vector<std::string>& ports, const std::string& file,
             const ApplyRequest& request);
int RunJournal(const std::optional<std::string>& serial, bool verify);
// `to` is the stamp of a journal entry, in the form the apply messages print after --to.
int RunRevert(const std::string& port, const std::optional<std::string>& to,
              const std::optional<std::string>& reason);
int RunSet(const std::string& port, const std::vector<std::string>& assignments,
           const std::optional<std::string>& reason);
int RunRangeSensor(const std::string& port, const std::string& sensor, const std::string& min,
                   const std::string& max, const std::optional<std::string>& reason);
int RunRangeLinear(const std::string& port, const std::vector<std::string>& values,
                   const std::optional<std::string>& reason);
int RunWatch(const std::vector<std::string>& ports, double interval, long count,
             const std::optional<std::string>& csv, CsvDialect dialect);
// Answers ExitOk only when the port opens, a ZAVIX converter replies and all five repeated
// identifications succeed; otherwise ExitOtherFamily or ExitLinkFailure.
int RunDoctor(const std::string& port);
