// The shared apply path (configuration/ApplyPath.h) on a session's converter, its outcome told
// in the command line's English messages and exit statuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/Session.h"
#include "configuration/ApplyPath.h"

// What one converter came to: its exit status, its serial number as read, and the settings
// written (for a dry run: that would be written).
struct ApplyOutcome {
  int Status = 0;
  std::optional<std::int32_t> Serial;
  std::size_t Written = 0;
};

// The document of the converter the session holds, read now and stamped with the time.
ConverterDocument ReadFound(Session& session);

// The apply path's ApplyFound and ApplyForced on the session's converter, each message said and
// the outcome given as the command's exit status; a dry run prints what would be written.
ApplyOutcome ApplyFound(Session& session, const ConverterDocument& found,
                        const ConverterDocument& wanted, const ApplyOptions& options);
ApplyOutcome ApplyForced(Session& session, const ConverterDocument& found,
                         const ApplyOptions& options);

// The exit status and messages of a result the apply path gave for `port`.
ApplyOutcome SayApplied(const std::string& port, const ApplyResult& result, bool dryRun);
