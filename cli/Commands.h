// The commands of `zavix`, each answering its exit status (cli/ExitStatus.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/Csv.h"

int RunPorts(bool json);
int RunRead(const std::vector<std::string>& ports, const std::optional<std::string>& output);
int RunDiff(const std::string& a, const std::string& b);
int RunApply(const std::vector<std::string>& ports, const std::string& file, bool dryRun,
             bool anyUnit);
int RunJournal(const std::optional<std::string>& serial);
int RunRevert(const std::string& port, const std::optional<std::string>& to);
int RunSet(const std::string& port, const std::vector<std::string>& assignments);
int RunRangeSensor(const std::string& port, const std::string& sensor, const std::string& min,
                   const std::string& max);
int RunRangeLinear(const std::string& port, const std::vector<std::string>& values);
int RunWatch(const std::vector<std::string>& ports, double interval, long count,
             const std::optional<std::string>& csv, CsvDialect dialect);
int RunDoctor(const std::string& port);
