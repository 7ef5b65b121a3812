// Port facts: the failure classes and the by-id name.
#include "link/PortFacts.h"

#include <cstdio>

#include "platform/WinBase.h"

OpenFailure ClassifyOpenFailure(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return OpenFailure::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DEVICE_NOT_CONNECTED:
      return OpenFailure::NoSuchDevice;
    case ERROR_ACCESS_DENIED:
      return OpenFailure::PermissionDenied;
    case ERROR_SHARING_VIOLATION:
      return OpenFailure::Busy;
    default:
      return OpenFailure::Other;
  }
}

AccessRemedy RemedyFor(const PortFacts& facts) {
  if (!facts.Exists || facts.MayOpen) return AccessRemedy::None;
  if (facts.Owner.empty() || facts.Group.empty()) return AccessRemedy::Unknown;
  // A group that may not read and write is no way in; nor is one this login has already, since it
  // was refused all the same.
  if ((facts.Mode & 060) == 060) {
    if (facts.GroupActive) return AccessRemedy::NotByMode;
    return facts.GroupListed ? AccessRemedy::NewLogin : AccessRemedy::JoinGroup;
  }
  const bool ownerMay = (facts.Mode & 0600) == 0600 && facts.Owner != "root";
  return ownerMay ? AccessRemedy::OwnerOnly : AccessRemedy::RootOnly;
}

std::string ModeText(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777u);
  return text;
}

PortFacts DescribePort(const char* name, bool lookForHolders) {
  if (name == nullptr) return {};
  return platform::DescribePort(name, lookForHolders);
}

namespace {

// udev keeps letters, digits and a few marks; a blank becomes '_', anything else is left out.
std::string IdPart(const std::string& text) {
  std::string part;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
        c == '.' || c == '_') {
      part += static_cast<char>(c);
    } else if (c == ' ') {
      part += '_';
    }
  }
  return part;
}

}  // namespace

std::string ByIdName(const PortFacts& facts) {
  if (!facts.Usb) return {};
  std::string vendor = facts.Manufacturer.empty() ? facts.VendorId : facts.Manufacturer;
  std::string product = facts.Product.empty() ? facts.ProductId : facts.Product;
  // Appended piece by piece: GCC 12 misjudges the temporaries of a chain of + at -O3.
  std::string name = "usb-";
  name += IdPart(vendor);
  name += '_';
  name += IdPart(product);
  if (!facts.SerialNumber.empty()) {
    name += '_';
    name += IdPart(facts.SerialNumber);
  }
  name += "-if";
  name += facts.Interface.empty() ? std::string("00") : facts.Interface;
  // USB-serial drivers number the ports of an interface; modem-class adapters do not.
  if (!facts.PortNumber.empty()) {
    name += "-port";
    name += facts.PortNumber;
  }
  return name;
}
