// RelaySettings to and from its 9 bytes: OnValue, OffValue, OnDelay, OffDelay, RelayMode.
#include "link/RelaySettings.h"

#include "link/WireBytes.h"

void RelaySettings::ToWire(std::uint8_t* out) const {
  // The cast keeps the bit pattern, so -2 travels as 0xFFFE, low byte FE first. The caller
  // provides room for WireSize bytes.
  StoreWord(out + 0, static_cast<std::uint16_t>(OnValue));
  StoreWord(out + 2, static_cast<std::uint16_t>(OffValue));
  StoreWord(out + 4, OnDelay);
  StoreWord(out + 6, OffDelay);
  out[8] = RelayMode;
}

RelaySettings RelaySettings::FromWire(const std::uint8_t* in) {
  RelaySettings r;
  // Going back through the signed type restores the sign: 0xFFFE becomes -2 again.
  r.OnValue = static_cast<std::int16_t>(LoadWord(in + 0));
  r.OffValue = static_cast<std::int16_t>(LoadWord(in + 2));
  r.OnDelay = LoadWord(in + 4);
  r.OffDelay = LoadWord(in + 6);
  r.RelayMode = in[8];
  return r;
}
