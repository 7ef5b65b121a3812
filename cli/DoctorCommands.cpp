// `zavix ports` and `zavix doctor`: the ports the console would list, and a diagnosis of one
// port in plain words, with the remedy.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/Diagnosis.h"
#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "cli/PortReport.h"
#include "cli/Session.h"
#include "link/DeviceLink.h"
#include "link/PortFacts.h"
#include "link/PortNameList.h"

// Gathers both forms in one pass, the JSON array and the text lines, so they describe the same
// facts, and prints one of them. With no ports the JSON still has its schema and an empty array,
// while the text form says so in a message.
int RunPorts(bool json) {
  // Every port's holders from one look at the processes.
  HolderScanScope scan;
  PortNameList list;
  nlohmann::ordered_json ports = nlohmann::ordered_json::array();
  std::string out;
  for (int i = 0; i < list.GetCount(); ++i) {
    const std::string name = list.At(i);
    const PortFacts facts = DescribePort(name.c_str());
    ports.push_back(FactsJson(name, facts));
    out += Printable(name) + "  " + BehindText(facts);
    const std::string permission = PermissionText(facts);
    if (!permission.empty()) out += "; " + permission;
    const std::string holders = HoldersText(facts);
    if (!holders.empty()) out += "; " + holders;
    out += "\n";
  }
  if (json) {
    nlohmann::ordered_json doc;
    doc["schema"] = 1;
    doc["ports"] = ports;
    // The replace handler puts a substitute character where a string is not valid UTF-8; the
    // default handler would throw and lose the whole list.
    Print(doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  } else if (!out.empty()) {
    Print(out);
  } else {
    Say("", "no serial ports found");
  }
  return 0;
}

// Goes from the port outward: does it exist, who holds it, does it open, what comes back, is it
// steady. The first step that fails ends the run with its status, so each later step may assume
// the earlier ones held.
int RunDoctor(const std::string& port) {
  auto step = [&](const std::string& text) { Print(Printable(port) + ": " + text + "\n"); };
  PortNameList list;
  bool listed = false;
  // Being listed is only reported. Whether to go on is decided by facts.Exists, so a port missing
  // from the list can still be diagnosed.
  for (int i = 0; i < list.GetCount(); ++i) listed = listed || port == list.At(i);
  const PortFacts facts = DescribePort(port.c_str());
  if (!facts.Exists) {
    step("no such port: no serial device and no virtual port of that name (run: zavix ports)");
    return ExitLinkFailure;
  }
  step((listed ? "listed; " : "not among the listed ports; ") + BehindText(facts));
  step(PermissionText(facts));
  const std::string holders = HoldersText(facts);
  if (!holders.empty()) step(holders + ": close it, or the port stays busy");
  DeviceLink link;
  if (!link.Open(port.c_str())) {
    step("cannot be opened: " +
         OpenFailureText(port, ClassifyOpenFailure(link.Port->OpenError), facts));
    return ExitLinkFailure;
  }
  step("opened at 9600 bit/s, 8 data bits, no parity, 1 stop bit, no flow control");
  // The identification request by hand, to see what the line does with it.
  link.SendRequest(CommandCode::Identify, 0);
  std::vector<std::uint8_t> reply;
  std::uint8_t buffer[64];
  // `got` is the number of bytes that arrived, at most 64. Zero leaves the reply empty, which is
  // diagnosed as Silent.
  const DWORD got = link.Port->Read(buffer, sizeof buffer);
  reply.assign(buffer, buffer + got);
  const LineDiagnosis diagnosis = DiagnoseIdentify(reply);
  // The raw bytes are shown only where they help to explain the verdict; for a good frame the
  // verdict text is enough.
  if (!reply.empty() && diagnosis.Verdict != LineVerdict::Good &&
      diagnosis.Verdict != LineVerdict::OtherFamily) {
    std::string hex;
    // Up to 16 bytes are printed while the message gives the full count: a reply of 40 bytes says
    // 40 and shows the first 16.
    for (std::size_t i = 0; i < std::min<std::size_t>(reply.size(), 16); ++i) {
      // Two hex digits, a space and the terminating zero fill the four characters exactly.
      char b[4];
      std::snprintf(b, sizeof b, "%02X ", reply[i]);
      hex += b;
    }
    step("the line answered " + std::to_string(reply.size()) + " bytes: " + hex);
  }
  step(VerdictText(diagnosis));
  if (diagnosis.Verdict == LineVerdict::OtherFamily) return ExitOtherFamily;
  // EchoAndReply ends here too: a converter is there, but the line cannot be used while it echoes.
  if (diagnosis.Verdict != LineVerdict::Good) return ExitLinkFailure;
  // Round-trip time of a plain exchange, the best of a few.
  double best = 1e9;
  int good = 0;
  LinkFailure last = LinkFailure::None;
  // A failed try does not end the loop, so the count tells an occasional fault from a dead line.
  // `last` keeps the most recent cause for the message.
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (link.Identify() == nullptr) {
      last = link.LastFailure();
      continue;
    }
    ++good;
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  // One failure in five is enough to call the line unreliable: 3 good tries report "2 of 5".
  // Getting past this test also means `best` holds a measured time and no longer its starting
  // value of 1e9.
  if (good < 5) {
    step(std::to_string(5 - good) + " of 5 further identifications failed (" + FailureText(last) +
         "): the line is unreliable (noise, a loose contact, or a second device on it)");
    return ExitLinkFailure;
  }
  char text[96];
  std::snprintf(text, sizeof text, "good: identification round trip %.1f ms", best);
  step(text);
  return ExitOk;
}
