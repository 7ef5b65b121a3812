// Telling the line's answer to an identification request apart.
#include "cli/Diagnosis.h"

#include <algorithm>

#include "cli/Output.h"
#include "link/ConverterReading.h"
#include "link/WireText.h"

namespace {

// The bytes an echo is recognised by. They keep the same checksum rule as a reply: 0x01 + 0x21 +
// 0x00 + 0xDE = 256, which is 0 modulo 256. They have to match what the doctor command sends, or
// an echo would pass for noise.
constexpr std::uint8_t Request[4] = {0x01, 0x21, 0x00, 0xDE};

// A positive reply of 8 data bytes with its checksum (all bytes sum to 0 modulo 256).
bool GoodReply(const std::vector<std::uint8_t>& b, std::size_t at, std::string& text) {
  // Eleven bytes are the lead byte, the length, 8 data bytes and the checksum. The size is tested
  // first so that the indexing stays inside the buffer; behind an echo `at` is 4 and 15 bytes are
  // needed.
  if (b.size() < at + 11 || b[at] != 0x06 || b[at + 1] != 8) return false;
  unsigned sum = 0;
  for (std::size_t i = at; i < at + 11; ++i) sum += b[i];
  if ((sum & 0xFF) != 0) return false;
  text.clear();
  // The text ends at the first zero byte or after 8 characters, so a full-length name needs no
  // terminator.
  for (std::size_t i = at + 2; i < at + 10 && b[i] != 0; ++i) text += static_cast<char>(b[i]);
  return true;
}

}  // namespace

// Takes off a leading echo first, then judges what follows it: a good frame, a negative reply, or
// neither. An empty reply keeps the default verdict, Silent.
LineDiagnosis DiagnoseIdentify(const std::vector<std::uint8_t>& reply) {
  LineDiagnosis d;
  if (reply.empty()) return d;
  std::size_t at = 0;
  // The size test has to come first, because std::equal reads four bytes of the reply whatever its
  // length.
  const bool echo = reply.size() >= 4 && std::equal(Request, Request + 4, reply.begin());
  if (echo) {
    at = 4;
    // Returning here also keeps reply[at] below within bounds: past this point at least one byte
    // follows the echo.
    if (reply.size() == 4) {
      d.Verdict = LineVerdict::Echo;
      return d;
    }
  }
  std::string text;
  if (GoodReply(reply, at, text)) {
    d.Family = text;
    // An echo outranks the family: a reply from a compatible converter still gives EchoAndReply
    // when the request came back before it. Family is filled in for all three verdicts.
    d.Verdict = echo                               ? LineVerdict::EchoAndReply
                : IsCompatibleFamily(text.c_str()) ? LineVerdict::Good
                                                   : LineVerdict::OtherFamily;
    return d;
  }
  if (reply[at] == 0x15) {
    d.Verdict = LineVerdict::Negative;
    return d;
  }
  // An echo followed by bytes that form no reply counts as Echo, not NoFrame.
  d.Verdict = echo ? LineVerdict::Echo : LineVerdict::NoFrame;
  return d;
}

// Every verdict has its own case and there is no default, so a compiler can warn when a new
// verdict is left out; the final "?" only serves a value outside the enumeration.
std::string VerdictText(const LineDiagnosis& d) {
  switch (d.Verdict) {
    case LineVerdict::Silent:
      return "nothing answers the identification request. Check that the converter is powered, "
             "that its line is wired to this port (transmit to receive both ways, and ground), and "
             "that it runs at 9600 bit/s";
    case LineVerdict::Echo:
      return "the request comes back as it was sent and no converter answers: a loop-back plug, "
             "or a half-duplex adapter that echoes what it sends with nothing behind it";
    case LineVerdict::EchoAndReply:
      return "the request comes back before the converter's reply: the adapter echoes what it "
             "sends (half-duplex). Turn its echo off (an adapter setting or jumper); the console "
             "cannot use the line while it echoes";
    case LineVerdict::Negative:
      return "something answers with a negative reply: a device that speaks this protocol but "
             "refuses the identification request";
    case LineVerdict::NoFrame:
      return "bytes come back, but no reply frame: a wrong line rate (the converter runs at 9600 "
             "bit/s, 8 data bits, no parity) or noise on the line";
    case LineVerdict::OtherFamily:
      return "a converter answers, but of another family (\"" +
             Printable(Utf8FromWireText(d.Family)) +
             "\"); this tool works with ZAVIX converters only";
    case LineVerdict::Good:
      return "a ZAVIX converter answers";
  }
  return "?";
}
