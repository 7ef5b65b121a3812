// The words for what is behind a port.
#include "link/PortDescription.h"

#include "text/Cp1250Literal.h"

namespace {

// Each text carries its own blanks and commas, so the functions below join the parts without
// adding any spacing.
constexpr const char* SerialNumberLong = "sériové číslo "_cp1250;
constexpr const char* VirtualPortText = "virtuální port "_cp1250;
constexpr const char* FarEndText = ", druhý konec "_cp1250;
constexpr const char* ListDash = " – "_cp1250;

}  // namespace

std::string PrintableText(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    // The UTF-8 bytes C3 A9 of one accented letter give a single '?': C3 adds the mark and A9 is
    // dropped. Control characters and 0x7F are marked too.
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else if (c < 0x80 || c >= 0xC0) {
      shown += '?';  // one mark per character: continuation bytes add none
    }
  }
  return shown;
}

std::string PortDescription(const PortFacts& facts) {
  std::string about;
  if (facts.Usb) {
    // An adapter without a product text is named by its two ids, as in "1234:5678".
    about = PrintableText(facts.Product.empty() ? facts.VendorId + ":" + facts.ProductId
                                                : facts.Product);
    if (!facts.Manufacturer.empty()) about += ", " + PrintableText(facts.Manufacturer);
    if (!facts.SerialNumber.empty())
      about += ", " + std::string(SerialNumberLong) + PrintableText(facts.SerialNumber);
  } else if (facts.Virtual && facts.Exists) {
    about = VirtualPortText + facts.Device;
    // The program at the line's far end, such as the simulator.
    if (facts.Peer.Pid != 0) {
      // A process id of 0 stands for no known program and adds nothing; a known process without a
      // name reads "? (PID 812)".
      about += FarEndText +
               (facts.Peer.Program.empty() ? std::string("?") : PrintableText(facts.Peer.Program)) +
               " (PID " + std::to_string(facts.Peer.Pid) + ")";
    }
  }
  return about;
}

std::string PortListText(const std::string& port, const PortFacts& facts) {
  const std::string about = PortDescription(facts);
  return about.empty() ? port : port + ListDash + about;
}
