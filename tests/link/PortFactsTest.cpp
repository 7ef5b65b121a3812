// What a failed open means, as the link tells it from the port's own answer, and the by-id name
// of an adapter.
#include <gtest/gtest.h>

#include "link/PortFacts.h"
#include "link/SerialPort.h"
#include "tests/kernel/PseudoTerminal.h"

namespace {

using testing_pty::PseudoTerminal;

// Two ports contend for one pseudo-terminal, so the order of steps matters: the second open is
// refused only while the first port still holds the device.
TEST(PortFacts, AFailedOpenIsClassifiedFromTheErrorItLeft) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  SerialPort first, second, missing;
  ASSERT_TRUE(first.Open(pty.DevicePath().c_str()));
  EXPECT_EQ(ClassifyOpenFailure(first.OpenError), OpenFailure::None);
  EXPECT_FALSE(second.Open(pty.DevicePath().c_str()));
  EXPECT_EQ(ClassifyOpenFailure(second.OpenError), OpenFailure::Busy);
  EXPECT_FALSE(missing.Open("\\\\.\\ttyZAVIXNONE"));
  EXPECT_EQ(ClassifyOpenFailure(missing.OpenError), OpenFailure::NoSuchDevice);
  first.Close();
  // The same object that has just failed is opened again, since only it still carries the earlier
  // Busy error; a fresh port would prove nothing about clearing it.
  EXPECT_TRUE(second.Open(pty.DevicePath().c_str()));
  EXPECT_EQ(ClassifyOpenFailure(second.OpenError), OpenFailure::None)
      << "an open that works clears the error of the one before";
  // The bare error code is classified here without a port, so the outcome does not depend on which
  // user runs the test.
  EXPECT_EQ(ClassifyOpenFailure(ERROR_ACCESS_DENIED), OpenFailure::PermissionDenied);
}

// The remedy for a refused node names a group only where that group may read and write it.
TEST(PortFacts, TheRemedyForARefusedNodeIsOneThatWouldOpenIt) {
  struct Row {
    const char* name;
    const char* owner;
    unsigned mode;
    bool listed, active, mayOpen;
    AccessRemedy expected;
  };
  // The octal digits decide most rows. In 0620 the group digit is 2, write without read, so
  // joining the group would not help; in 0600 it is 0. The owner digit 6 lets alice open her own
  // node, while 0000 gives even her nothing.
  const Row rows[] = {
      {"open to this user", "root", 0660, true, true, true, AccessRemedy::None},
      {"the group may: join it", "root", 0660, false, false, false, AccessRemedy::JoinGroup},
      {"joined, not yet in this login", "root", 0660, true, false, false, AccessRemedy::NewLogin},
      {"a terminal's 0620: its group only writes", "root", 0620, false, false, false,
       AccessRemedy::RootOnly},
      {"0600 root:root", "root", 0600, true, false, false, AccessRemedy::RootOnly},
      {"0600 of another user", "alice", 0600, false, false, false, AccessRemedy::OwnerOnly},
      {"0000 of another user", "alice", 0000, false, false, false, AccessRemedy::RootOnly},
      {"the group may and this login has it", "root", 0660, true, true, false,
       AccessRemedy::NotByMode},
      {"no node facts", "", 0, false, false, false, AccessRemedy::Unknown},
  };
  for (const Row& row : rows) {
    PortFacts f;
    f.Exists = true;
    f.Owner = row.owner;
    // A row with no owner gets no group either, so the last row reaches RemedyFor with Exists set
    // but nothing to judge by.
    f.Group = *row.owner ? "dialout" : "";
    f.Mode = row.mode;
    f.GroupListed = row.listed;
    f.GroupActive = row.active;
    f.MayOpen = row.mayOpen;
    EXPECT_EQ(RemedyFor(f), row.expected) << row.name;
  }
}

TEST(PortFacts, ByIdNameIsMadeAsUdevMakesIt) {
  struct Row {
    const char* name;
    PortFacts facts;
    std::string expected;
  };
  // The ids and the interface are the same in each USB row, so differences in the expected names
  // come from the three strings and the port number alone.
  auto usb = [](std::string maker, std::string product, std::string serial, std::string port) {
    PortFacts f;
    f.Usb = true;
    f.VendorId = "0403";
    f.ProductId = "6001";
    f.Manufacturer = std::move(maker);
    f.Product = std::move(product);
    f.SerialNumber = std::move(serial);
    f.Interface = "00";
    f.PortNumber = std::move(port);
    return f;
  };
  // Spaces inside a string become underscores while dots stay, as in s.r.o.; an absent port number
  // drops the whole port part, and an absent serial number leaves no trailing underscore.
  const Row rows[] = {
      {"usb-serial adapter", usb("FTDI", "FT232R USB UART", "A10K3", "0"),
       "usb-FTDI_FT232R_USB_UART_A10K3-if00-port0"},
      {"modem class, no port number", usb("ZAVIX s.r.o.", "Konvertor", "42", ""),
       "usb-ZAVIX_s.r.o._Konvertor_42-if00"},
      {"no strings: the ids", usb("", "", "", "0"), "usb-0403_6001-if00-port0"},
      {"not USB", PortFacts{}, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(ByIdName(row.facts), row.expected) << row.name;
}

}  // namespace
