// The converter's linearization polynomial coefficients k[0] ... k[9], as held and as carried
// on the wire (40 bytes, each float32 least significant byte first).
#pragma once

static_assert(sizeof(float) == 4, "float32");

struct LinearizationTable {
  float K[10] = {};
};
static_assert(sizeof(LinearizationTable) == 40, "40 bytes on the wire");
