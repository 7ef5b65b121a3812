// What the line did with an identification request, told from the bytes that came back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class LineVerdict {
  Silent,        // nothing came back
  Echo,          // the request itself came back (a loop-back or an echoing adapter)
  EchoAndReply,  // the request came back, then a reply
  Negative,      // a negative reply
  NoFrame,       // bytes that make no reply frame
  OtherFamily,   // a good reply naming another family
  Good,          // a good ZAVIX reply
};

struct LineDiagnosis {
  LineVerdict Verdict = LineVerdict::Silent;
  std::string Family;  // the identification text of a good reply (Windows-1250)
};

// The request is the four bytes 01 21 00 DE; `reply` everything read after it was sent.
LineDiagnosis DiagnoseIdentify(const std::vector<std::uint8_t>& reply);
// The verdict and its remedy in plain words.
std::string VerdictText(const LineDiagnosis& diagnosis);
