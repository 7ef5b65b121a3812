// Test support: a DeviceLink opened on the pseudo-terminal of a scripted converter, and the
// frames the tests speak in.
#pragma once

#include <gtest/gtest.h>

#include "link/DeviceLink.h"
#include "tests/link/ScriptedConverter.h"

namespace testing_pty {

// A request frame as the link must send it: start, code, length, data, checksum.
inline Bytes RequestFrame(std::uint8_t code, const Bytes& data = {}) {
  Bytes f = {0x01, code, static_cast<std::uint8_t>(data.size())};
  f.reserve(data.size() + 4);
  f.insert(f.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (std::uint8_t b : f) sum += b;
  f.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
  return f;
}

// A positive reply carrying data, with its checksum.
inline Bytes AckFrame(const Bytes& data) {
  Bytes f = {0x06, static_cast<std::uint8_t>(data.size())};
  f.reserve(data.size() + 3);
  f.insert(f.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (std::uint8_t b : f) sum += b;
  f.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
  return f;
}

inline const Bytes NakFrame = {0x15, 0xEB};
// The identification of a ZAVIX converter.
inline const Bytes IdentificationReply = AckFrame({'Z', 'A', 'V', 'I', 'X', 0, 0, 0});

inline Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Ok());
    ASSERT_TRUE(link_.Open(peer_.PortName().c_str())) << peer_.PortName();
  }
  ScriptedConverter peer_;
  DeviceLink link_;
};

}  // namespace testing_pty
