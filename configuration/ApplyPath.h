// The apply path every writing command shares, in the command line and in the window (apply,
// revert, set, range, a window's load): the converter read as found, what differs written in the
// shared order and each value read back, the journal entry kept before the first write and
// finished with the as-left after the last. It says nothing itself: what happened, what was
// refused and why, comes back as data for each front end to tell in its own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "configuration/Document.h"
#include "configuration/Journal.h"
#include "link/SettingWrites.h"

class DeviceLink;

// One setting that differs: its key in the document ("settings.filter"), and its value before
// and after (SettingText) at the display format each side is shown with.
struct SettingChange {
  CommandCode Code = CommandCode::Filter;
  std::string Key;
  std::string Before;
  std::string After;
};

struct ApplyOptions {
  bool DryRun = false;       // decide and list, write nothing and keep no entry
  bool AnyUnit = false;      // the document may go onto another unit
  bool CheckUnit = true;     // apply and revert compare the document's unit with the converter
  ConverterSettings Forced;  // written even where the converter already holds the value
  std::string Command = "apply";      // for the journal's record
  std::optional<std::string> Reason;  // why, for the record
  std::string Reverts;                // revert: the journal entry whose as-found is applied
  // The changes a person was shown and agreed to: when what differs now is not that list (the
  // converter changed since), nothing is written (ApplyStop::ChangedSinceShown).
  std::optional<std::vector<SettingChange>> Shown;
};

// Where the path stopped, if it did. The refusals come before anything is written (each keeps a
// journal entry that says so, but for a dry run and DisplayValue); the write faults stop the
// writes after them, the ones before stay written and the entry is finished with the as-left.
enum class ApplyStop {
  None,               // went through: every write read back equal, or nothing to write
  // Refusals: nothing written.
  IncompleteFound,    // the converter could not be read whole: Missing values, FirstMissing
  DisplayValue,       // a display value of the document does not fit the display: Detail
  OtherUnit,          // DocumentSerial (none: the document names none), Serial
  OtherWiring,        // DocumentWiring, ConverterWiring
  Locked,             // the converter's parameters are locked: Lock
  ChangedSinceShown,  // the differences are no longer the ones shown (options.Shown)
  NoJournal,          // the as-found and its record could not be kept: JournalError
  // Write faults, each at Setting: what was written before it stays.
  WriteNegative,      // the converter answered the write negatively
  WriteUnanswered,    // no answer to the write, and the setting cannot be read back
  WriteNotTaken,      // no answer to the write; the converter holds Held
  RelayStoredOther,   // the relay write's echo is Held, not what was written
  NotReadBack,        // written, but it cannot be read back
  ReadBackDiffers,    // written, but it reads back Held
};

struct ApplyResult {
  ApplyStop Stop = ApplyStop::None;
  std::optional<std::int32_t> Serial;  // the converter's, as read
  // The refusal's details.
  std::string Detail;  // DisplayValue: the reader's message, naming the key
  // The as-found and its record could not be kept (with a refusal too: its entry is missing).
  std::string JournalError;
  std::size_t Missing = 0;
  CommandCode FirstMissing = CommandCode::Filter;
  std::optional<std::int32_t> DocumentSerial;
  std::optional<std::uint8_t> DocumentWiring, ConverterWiring;
  std::uint8_t Lock = 0;
  // A write fault's setting and what the converter holds (or echoed) for it.
  CommandCode Setting = CommandCode::Filter;
  ConverterSettings Held;
  // What differs and is (or, for a dry run or a refusal, would be) written, in the shared write
  // order; Before are the converter's settings, After what is written; Format the display
  // format counts are shown at (the one in force once the format is written).
  std::vector<SettingChange> Changes;
  ConverterSettings Before, After;
  int Format = 0;
  std::size_t Written = 0;  // settings written and read back equal (dry run: would be written)
  // The journal entry, when one was made: its unit folder and stamp.
  std::string Unit, Stamp;
  bool LeftKept = true;  // false: the as-left could not be saved (LeftError): not a success
  std::string LeftError;
  bool LeftIncomplete = false;           // the as-left read missed values
  std::optional<ConverterDocument> Left;  // the converter as read after the writes

  bool Refused() const {
    return Stop >= ApplyStop::IncompleteFound && Stop <= ApplyStop::NoJournal;
  }
  bool WriteFault() const { return Stop >= ApplyStop::WriteNegative; }
  // Every change written, read back equal, and the journal whole.
  bool Succeeded() const { return Stop == ApplyStop::None && LeftKept && !LeftIncomplete; }
};

// The converter on `link` (identified as `family`) read whole, as `zavix read` writes it: the
// console's read-all, the table and the range pairs, stamped with the time now.
ConverterDocument ReadWhole(DeviceLink& link, const std::string& port, const std::string& family);

// What applying `wanted` onto the converter `found` describes would do, decided as the apply
// path decides it and without a word to the converter: the refusal (another unit, another
// wiring, a display value that does not fit, locked parameters, an incomplete as-found) or none,
// and the changes. Display values `wanted` gives without a display format take the converter's.
ApplyResult CheckFound(const ConverterDocument& found, const ConverterDocument& wanted,
                       const ApplyOptions& options);

// Writes what `wanted` holds and `found` does not onto the converter on `link` (found.Port),
// after the checks of CheckFound, through the journal.
ApplyResult ApplyFound(DeviceLink& link, const ConverterDocument& found,
                       const ConverterDocument& wanted, const ApplyOptions& options);
// Reads the converter whole now, then ApplyFound: what the window's "write" runs.
ApplyResult ApplyDocument(DeviceLink& link, const std::string& port, const std::string& family,
                          const ConverterDocument& wanted, const ApplyOptions& options);
// Writes `options.Forced` onto the converter (no unit check), through the same checks and
// journal: what `set`, `range` and their kin do.
ApplyResult ApplyForced(DeviceLink& link, const ConverterDocument& found, ApplyOptions options);

// A refusal in English, as the journal's record keeps it and `zavix` says it ("the document was
// made from serial number 5, this converter is 7 (--any-unit applies it anyway)"); `port` names
// the port in the unlock hint. Empty for a result that is no refusal.
std::string RefusalText(const ApplyResult& result, const std::string& port);
// A write fault in English ("settings.filter reads back 4 in place of 5"); empty for none.
std::string WriteFaultText(const ApplyResult& result);

// Puts a journal entry's as-found back, through the apply path with the unit checked: the entry
// `stamp` of the converter's unit, or, without one, the change a plain revert undoes
// (EntryToRevert). The serial number is read from the converter to find its journal.
enum class RevertStop {
  None,        // the apply path ran: see Apply
  NoSerial,    // the serial number cannot be read, so the journal cannot be found
  NoEntry,     // no such entry (with a stamp), or no change left to undo (without)
  Unreadable,  // the entry's as-found document is refused: Error
};
struct RevertResult {
  RevertStop Stop = RevertStop::None;
  std::string Unit;          // the converter's journal folder
  std::string Stamp;         // the entry reverted
  bool Interrupted = false;  // that entry is an interrupted change
  std::string Error;
  ApplyResult Apply;
};
RevertResult RevertEntry(DeviceLink& link, const std::string& port, const std::string& family,
                         const std::optional<std::string>& stamp,
                         const std::optional<std::string>& reason);
