// The apply path every writing command shares (apply, revert, set, range, and any later command
// that changes a converter): the converter read as found, what differs written in the shared
// order and each value read back, the journal entry kept before the first write and finished
// with the as-left after the last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/Document.h"
#include "cli/Journal.h"
#include "cli/Session.h"
#include "link/SettingWrites.h"

struct ApplyOptions {
  bool DryRun = false;
  bool AnyUnit = false;
  bool CheckUnit = true;     // apply and revert compare the document's unit with the converter
  ConverterSettings Forced;  // written even where the converter already holds the value
  std::string Command = "apply";      // for the journal's record
  std::optional<std::string> Reason;  // --reason
  std::string Reverts;                // revert: the journal entry whose as-found is applied
};

// What one converter came to: its exit status, its serial number as read, and the settings
// written (for a dry run: that would be written).
struct ApplyOutcome {
  int Status = 0;
  std::optional<std::int32_t> Serial;
  std::size_t Written = 0;
};

// The document of the converter the session holds, read now and stamped with the time.
ConverterDocument ReadFound(Session& session);

// Writes what `wanted` holds and `found` does not, with the refusals (another unit, another
// wiring, locked parameters, an incomplete as-found) decided before anything is written. Display
// values that `wanted` gives without a display format take the converter's.
ApplyOutcome ApplyFound(Session& session, const ConverterDocument& found,
                        const ConverterDocument& wanted, const ApplyOptions& options);

// Writes `options.Forced` onto the converter the session holds (no unit check), through the
// same checks and journal: what `set`, `range` and their kin do.
ApplyOutcome ApplyForced(Session& session, const ConverterDocument& found,
                         ApplyOptions options);
