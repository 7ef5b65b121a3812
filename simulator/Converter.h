// The converter's answers: one well-formed request in, the reply data out, the state changed as
// a converter would change it. Also the live values (inputs, computed values, memory).
#pragma once

#include <cstdint>
#include <vector>

#include "simulator/ConverterState.h"

namespace sim {

struct Answer {
  bool Positive = false;      // false: the negative reply 15 EB
  std::vector<uint8_t> Data;  // the positive reply's data
  const char* Note = "";      // why a request was refused
};

// Answers the request (code, data) at `seconds` after the converter started.
Answer AnswerRequest(ConverterState& state, uint8_t code, const std::vector<uint8_t>& data,
                     double seconds);

// Frames: 06 n data checksum, and 15 EB.
std::vector<uint8_t> PositiveReply(const std::vector<uint8_t>& data);
std::vector<uint8_t> NegativeReply();

// The live words at `seconds`: the input quantities (float32 bit patterns, all ones on a fault)
// and the computed values in display counts (all ones when there is no valid value).
uint32_t InputWord(const ConverterState& state, int input, double seconds);
uint32_t ValueWord(const ConverterState& state, int value, double seconds);
// Lets the min/max memory follow computed value 1 (when the state asks for it).
void TrackMemory(ConverterState& state, double seconds);

}  // namespace sim
