// The apply path's results in words: each refusal, write fault and journal failure as the
// message `zavix` has always said for it, and the exit status it stands for.
#include "cli/ApplyReport.h"

#include "cli/ExitStatus.h"
#include "cli/Output.h"

namespace {

// One takes the singular and every other count the plural, zero included: 1 gives "1 write", 0
// gives "0 writes".
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Silent when JournalError is empty, so the branches below can call it without testing first
// whether the journal failed.
void SayJournalError(const std::string& port, const ApplyResult& r) {
  if (!r.JournalError.empty())
    Say(port, "cannot keep the as-found document (" + r.JournalError + ")");
}

}  // namespace

ConverterDocument ReadFound(Session& session) {
  return ReadWhole(session.Link, session.Port, session.Family);
}

// Works from the earliest stop to the latest: refusals decided before any write, then the dry run,
// then nothing to change, then a journal that could not be kept, and last a run that wrote. Each
// branch returns, so the later ones can rely on the earlier cases being gone; moving one changes
// which message and status win.
ApplyOutcome SayApplied(const std::string& port, const ApplyResult& r, bool dryRun) {
  ApplyOutcome outcome;
  outcome.Serial = r.Serial;
  switch (r.Stop) {
    case ApplyStop::IncompleteFound:
      SayJournalError(port, r);
      Say(port, RefusalText(r, port) + ": nothing written");
      outcome.Status = ExitPartialRead;
      return outcome;
    case ApplyStop::DisplayValue:
      Say(port, r.Detail + "; nothing written");
      outcome.Status = ExitUsage;
      return outcome;
    case ApplyStop::OtherUnit:
    case ApplyStop::OtherWiring:
    case ApplyStop::Locked:
    case ApplyStop::ChangedSinceShown:
      SayJournalError(port, r);
      Say(port, RefusalText(r, port) + (dryRun ? "" : "; nothing written"));
      outcome.Status = ExitWriteRefused;
      return outcome;
    // The remaining stops, NoJournal and the write faults among them, are told further down
    // because their wording depends on the list of changes.
    default:
      break;
  }
  if (dryRun) {
    std::string out;
    for (const SettingChange& c : r.Changes)
      out += port + ": would write " + c.Key + ": " + c.Before + " -> " + c.After + "\n";
    if (out.empty()) out = port + ": nothing to write\n";
    Print(out);
    outcome.Written = r.Written;
    return outcome;
  }
  if (r.Changes.empty()) {
    Say(port, "the converter already holds every setting of the document: nothing written");
    SayJournalError(port, r);
    // A journal failure counts even when no setting differed, so the status is not ExitOk here.
    if (r.Stop == ApplyStop::NoJournal) outcome.Status = ExitWriteRefused;
    return outcome;
  }
  if (r.Stop == ApplyStop::NoJournal) {
    SayJournalError(port, r);
    outcome.Status = ExitWriteRefused;
    return outcome;
  }
  int status = r.WriteFault() ? ExitWriteRefused : ExitOk;
  if (r.WriteFault()) Say(port, WriteFaultText(r));
  outcome.Written = r.Written;
  const std::size_t count = r.Changes.size();
  // The writes are done by now, so this failure is reported beside them and joined to the status
  // by WorstStatus instead of replacing a write fault.
  if (!r.LeftKept) {
    Say(port, "cannot keep the as-left document (" + r.LeftError + "); zavix revert " + port +
                  " still restores the as-found of " + r.Stamp);
    status = WorstStatus(status, ExitWriteRefused);
  }
  if (r.LeftIncomplete) status = WorstStatus(status, ExitPartialRead);
  // The status alone cannot tell a halted run, since an as-left that was not kept gives the same
  // one. The count settles it: 3 of 5 written says "stopped after 3 writes of 5", while 5 of 5
  // says "wrote 5 settings" even when the status is ExitWriteRefused.
  if (status == ExitWriteRefused && r.Written < count)
    Say(port, "stopped after " + Plural(r.Written, "write", "writes") + " of " +
                  std::to_string(count) + "; journal " + r.Unit + "/" + r.Stamp +
                  " (zavix revert " + port + " --to " + r.Stamp + " restores the as-found)");
  else
    Say(port, "wrote " + Plural(r.Written, "setting", "settings") +
                  ", each read back equal; journal " + r.Unit + "/" + r.Stamp);
  outcome.Status = status;
  return outcome;
}

ApplyOutcome ApplyFound(Session& s, const ConverterDocument& found,
                        const ConverterDocument& wanted, const ApplyOptions& options) {
  // The inner call is the overload that takes the link, which does the work; this one takes the
  // session and only adds the messages. The first argument decides between them.
  return SayApplied(s.Port, ApplyFound(s.Link, found, wanted, options), options.DryRun);
}

ApplyOutcome ApplyForced(Session& s, const ConverterDocument& found, const ApplyOptions& options) {
  return SayApplied(s.Port, ApplyForced(s.Link, found, options), options.DryRun);
}
