// The apply path for commands that compute their settings (set, range, match): the converter
// read as found, the settings written and each read back, as-found and as-left in the journal.
#pragma once

#include "cli/Document.h"
#include "cli/Session.h"
#include "link/SettingWrites.h"

// The session's converter as it is now, stamped with the time.
ConverterDocument ReadFound(Session& session);

// Writes `forced` onto the converter the session holds, through apply's checks and journal;
// with dryRun only says what would be written.
int ApplyForced(Session& s, const ConverterDocument& found, const ConverterSettings& forced,
                bool dryRun = false);
