// Port facts as the command line tells them.
#include "cli/PortReport.h"

#include "cli/Output.h"

// Turns one PortFacts record into English phrases for messages and into a JSON object for
// programs. OpenFailureText builds on PermissionText and HoldersText, so the reason for a failed
// open is worded as it is elsewhere. In the phrases, names supplied by devices and processes pass
// through Printable; FactsJson keeps them unchanged and leaves the escaping to the JSON library.
std::string BehindText(const PortFacts& f) {
  if (!f.Exists) return "no device";
  std::string text;
  if (f.Virtual) text = "virtual port, ";
  text += Printable(f.Device);
  if (f.Usb) {
    // A device without a product name is shown by its ids: vendor 0403 and product 6001 give "USB
    // 0403:6001".
    text += ", USB " + Printable(f.Product.empty() ? f.VendorId + ":" + f.ProductId : f.Product);
    if (!f.Manufacturer.empty()) text += " by " + Printable(f.Manufacturer);
    if (!f.SerialNumber.empty()) text += ", serial " + Printable(f.SerialNumber);
    if (!f.Driver.empty()) text += " (" + Printable(f.Driver) + ")";
  }
  // A Pid of 0 stands for no known peer; FactsJson applies the same test.
  if (f.Peer.Pid != 0)
    text += ", its far end held by " + Printable(f.Peer.Program) + " (pid " +
            std::to_string(f.Peer.Pid) + ")";
  return text;
}

std::string PermissionText(const PortFacts& f) {
  if (!f.Exists) return "";
  const std::string group = Printable(f.Group);
  const std::string node = Printable(f.Device) + " is " + Printable(f.Owner) + ":" + group +
                           ", mode " + ModeText(f.Mode);
  // This opening serves only the cases that name a remedy. JoinGroup returns at once because its
  // command is the full answer, while the last three break out of the switch to pick up the
  // closing advice on groups and modes.
  std::string text = "this user may not open it: ";
  switch (RemedyFor(f)) {
    case AccessRemedy::None:
      return "this user may open it";
    case AccessRemedy::Unknown:
      return "this user may not open it";
    case AccessRemedy::NewLogin:
      return "this user is in the group " + group +
             ", but this login is not yet: log out and in again";
    case AccessRemedy::JoinGroup:
      return text + "its group " + group + " may; join it with: sudo usermod -aG " + group +
             " $USER, then log out and in again";
    case AccessRemedy::OwnerOnly:
      text += "only its owner " + Printable(f.Owner) + " may read and write it (" + node + ")";
      break;
    case AccessRemedy::RootOnly:
      text += "only root may read and write it (" + node + ")";
      break;
    case AccessRemedy::NotByMode:
      text += node + ", and this user is in that group";
      break;
  }
  return text + (f.Usb ? "; give the adapter a group with a udev rule (see the README)"
                       : "; the administrator may change the node's group or mode");
}

std::string HoldersText(const PortFacts& f) {
  std::string text;
  // Holders are joined in list order, and one without a program name still counts: "held by
  // minicom (pid 12), a process (pid 40)".
  for (const PortProcess& p : f.Holders)
    text += (text.empty() ? "held by " : ", ") +
            (p.Program.empty() ? std::string("a process") : Printable(p.Program)) + " (pid " +
            std::to_string(p.Pid) + ")";
  return text;
}

std::string OpenFailureText(const std::string& port, OpenFailure why, const PortFacts& f) {
  switch (why) {
    case OpenFailure::NoSuchDevice:
      return "no such port: nothing is plugged in under " + port + " (see zavix ports)";
    case OpenFailure::PermissionDenied:
      return "permission denied: " + PermissionText(f);
    case OpenFailure::Busy: {
      // The list can be empty although the port is busy; the brackets are then left out.
      const std::string holders = HoldersText(f);
      return "busy: another program has the port open" +
             (holders.empty() ? std::string() : " (" + holders + ")") + "; close it first";
    }
    default:
      return "the port cannot be opened";
  }
}

nlohmann::ordered_json FactsJson(const std::string& name, const PortFacts& f) {
  using Json = nlohmann::ordered_json;
  // ordered_json keeps insertion order, so the order of these assignments is the order of the keys
  // in the output.
  Json j;
  j["name"] = name;
  j["exists"] = f.Exists;
  j["device"] = f.Device;
  j["virtual"] = f.Virtual;
  if (f.Usb) {
    Json usb;
    usb["vendor_id"] = f.VendorId;
    usb["product_id"] = f.ProductId;
    usb["manufacturer"] = f.Manufacturer;
    usb["product"] = f.Product;
    usb["serial_number"] = f.SerialNumber;
    usb["interface"] = f.Interface;
    usb["driver"] = f.Driver;
    j["usb"] = usb;
  } else {
    // The key is kept with a null, as for "peer" below, so a reader finds the same keys for every
    // port.
    j["usb"] = nullptr;
  }
  j["group"] = f.Group;
  j["may_open"] = f.MayOpen;
  // Starting from an explicit array makes a port without holders give [] and not null.
  Json holders = Json::array();
  for (const PortProcess& p : f.Holders) {
    Json h;
    h["pid"] = p.Pid;
    h["program"] = p.Program;
    holders.push_back(h);
  }
  j["holders"] = holders;
  if (f.Peer.Pid != 0) {
    Json peer;
    peer["pid"] = f.Peer.Pid;
    peer["program"] = f.Peer.Program;
    j["peer"] = peer;
  } else {
    j["peer"] = nullptr;
  }
  return j;
}
