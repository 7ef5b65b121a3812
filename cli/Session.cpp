// Opening and identifying, and one worker per port.
#include "cli/Session.h"

#include <thread>

#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "cli/PortReport.h"
#include "link/ConverterReading.h"
#include "link/WireText.h"

// Opens a port, makes sure that a compatible converter answers, and runs a task over several ports
// with one thread each. OpenSession returns 0 only with the link open and the family stored;
// otherwise it tells the reason through Say and returns an exit status, closing the link first if
// it had been opened. ForEachPort returns once every task has ended, with the statuses merged into
// one.
int OpenSession(Session& session) {
  // The open and, when it fails, the account of who holds the port share one look at /proc.
  HolderScanScope scan;
  if (!session.Link.Open(session.Port.c_str())) {
    const OpenFailure why = ClassifyOpenFailure(session.Link.Port->OpenError);
    Say(session.Port,
        OpenFailureText(session.Port, why,
                        DescribePort(session.Port.c_str(), why == OpenFailure::Busy)) +
            " (more: zavix doctor " + session.Port + ")");
    return ExitLinkFailure;
  }
  const char* identity = session.Link.Identify();
  if (identity == nullptr) {
    Say(session.Port, std::string("no converter answers the identification request (") +
                          FailureText(session.Link.LastFailure()) + "; run: zavix doctor " +
                          session.Port + ")");
    session.Link.Close();
    return ExitLinkFailure;
  }
  // The text lives in the link's frame buffer until the next transfer.
  session.Family = identity;
  // No transfer has run since Identify, so the pointer still shows the same reply.
  if (!IsCompatibleFamily(identity)) {
    Say(session.Port, "the converter is of another family (\"" +
                          Printable(Utf8FromWireText(session.Family)) +
                          "\"); this tool works with ZAVIX converters only");
    session.Link.Close();
    return ExitOtherFamily;
  }
  return 0;
}

const char* FailureText(LinkFailure why) {
  // There is no default case, so a compiler can warn when a new enumerator lacks a text; the "?"
  // below catches values outside the enum.
  switch (why) {
    case LinkFailure::None:
      return "none";
    case LinkFailure::PortClosed:
      return "the port is not open";
    case LinkFailure::NoReply:
      return "nothing arrived";
    case LinkFailure::Noise:
      return "only bytes that start no reply";
    case LinkFailure::Negative:
      return "a negative reply";
    case LinkFailure::Checksum:
      return "a reply with a wrong checksum";
    case LinkFailure::CutShort:
      return "a reply cut short";
    case LinkFailure::WrongLength:
      return "a reply of the wrong length";
    case LinkFailure::PortGone:
      return "the device went away";
    case LinkFailure::OutOfStep:
      return "late replies still arriving, so the request was not sent";
  }
  return "?";
}

std::vector<std::string> SplitPorts(const std::string& list) {
  std::vector<std::string> ports;
  std::string name;
  // The added comma flushes the last name through the same path as the others. Empty pieces are
  // dropped: "ttyS0,,ttyS1" gives two names and "" gives none.
  for (char c : list + ",") {
    if (c != ',') {
      name += c;
      continue;
    }
    if (!name.empty()) ports.push_back(name);
    name.clear();
  }
  return ports;
}

int ForEachPort(const std::vector<std::string>& ports,
                const std::function<int(const std::string&)>& work) {
  // The connects of all the ports share one look at /proc.
  HolderScanScope scan(HolderScanScope::Reach::EveryThread);
  // A single port runs on the calling thread, with no worker started.
  if (ports.size() == 1) return work(ports[0]);
  // Sized before the threads start, so the storage never moves, and each worker writes only its
  // own element; no lock is needed.
  std::vector<int> statuses(ports.size(), 0);
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < ports.size(); ++i)
    workers.emplace_back([&, i] { statuses[i] = work(ports[i]); });
  // The statuses and captured references must outlive the workers, so all are joined before
  // anything is read.
  for (std::thread& worker : workers) worker.join();
  int status = 0;
  for (int s : statuses) status = WorstStatus(status, s);
  return status;
}
