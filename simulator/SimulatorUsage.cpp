// The simulator's --help text: every option, its value and its default.
#include "simulator/SimulatorOptions.h"

namespace sim {

// Returns the text that main writes to standard output for --help before it exits with status 0.
// The text is one constant that reads neither the option table nor the default values, so nothing
// keeps them in step: an option added, renamed or given other limits in OptionTable has to be
// changed here by hand too. The defaults are copies in the same way; SIM1, for example, repeats
// the initializer of SimulatorOptions::Name. The entries for -h, --help and --version have no
// counterpart in the table, because ParseArguments handles them before its lookup.
std::string UsageText() {
  // A raw string literal: line breaks, quotes and the backslash in the --name entry stand for
  // themselves, and an escape such as \n would be printed as two characters. The literal ends at
  // the first closing parenthesis directly followed by a double quote, so the text must not
  // contain that pair; "00.0" in brackets is fine, as its quote comes before the parenthesis. The
  // text starts right after the opening parenthesis to avoid an empty first line, and its last
  // line break matters because fputs adds none. $UID and $XDG_RUNTIME_DIR are printed as written,
  // not replaced by their values.
  return R"(Usage: zavix-sim [OPTION]...
A ZAVIX converter on a pseudo-terminal. It publishes the terminal as the virtual port NAME
(a link in $XDG_RUNTIME_DIR/zavix/ports, or /tmp/zavix-$UID/ports), prints one line
"port NAME /dev/pts/N" when ready, answers request frames until SIGINT or SIGTERM, and removes
the link on exit. Numbers may be decimal or 0x hexadecimal; --opt VALUE and --opt=VALUE both work.

Port and log:
  --name NAME            virtual port name (default SIM1; no '/', '..', '\' or control characters)
  --ports-dir DIR        publish the link in DIR instead of the per-user ports folder
  --no-link              publish no link (the device path is still printed)
  --log FILE             append the request log to FILE (default: standard error)
  --quiet                no request log

Identity and fitting:
  --ident TEXT           identification text, up to 8 bytes, zero padded (default ZAVIX)
  --firmware N           firmware version word (default 0x0102)
  --serial N             serial number (default 210034)
  --wiring N             input wiring code 0..255 (default 2, two 400-ohm inputs)
  --outputs N            output fitting code 0..255 (default 3, relays 1 and 2)

Parameters:
  --measure-low X        MeasureLow (default 18.52); a number or a float32 bit pattern 0xHHHHHHHH
  --measure-high X       MeasureHigh (default 390.48)
  --sensor NAME          carry a catalogue table and its degree, and use the sensor's equation for
                         temperature signals: pt100 (default), ni100-5000, ni100-6180, pt1000,
                         ni1000-5000, ni1000-6180
  --lin-degree N         LinDegree 0..255 (default 5)
  --lin-table K0,...     LinTable: up to ten coefficients (numbers or 0xHHHHHHHH bit patterns),
                         the rest zero
  --display-low N        DisplayLow in counts (default -2000)
  --display-high N       DisplayHigh in counts (default 8500)
  --filter N             Filter 0..65535 (default 5)
  --format N             DisplayFormat (default 1, "00.0")
  --measure-mode N       MeasureMode (default 1, In1)
  --display-mode N       DisplayMode (default 1, In1)
  --param-lock N         ParamLock (default 0)
  --relay1 ON:OFF:OND:OFFD:MODE   Relay1 record (default 500:450:0:0:0)
  --relay2 ON:OFF:OND:OFFD:MODE   Relay2 record (default 1000:950:2:2:1)
  --clamp-relays LOW:HIGH  relay writes get OnValue and OffValue clamped into LOW..HIGH; the reply
                         carries the clamped record
  --memory-max N         MemoryMax in counts (default 312)
  --memory-min N         MemoryMin in counts (default 187)
  --memory-fixed         the memory does not follow value 1 (it changes only on a reset)

Live values (a reset of the memory, writing 0 to 40 or 41, sets it to the present value 1):
  --input1 SIGNAL        input 1: temp:LOW:HIGH[:PERIOD] a temperature sweep in degrees C read
                         through the sensor's equation on resistance wirings (default
                         temp:20:30:60); plain:LOW:HIGH[:PERIOD] the input quantity itself;
                         PERIOD in seconds, 0 holds LOW; fault: the fault word 0xFFFFFFFF;
                         word:0xHHHHHHHH a fixed bit pattern
  --input2 SIGNAL        input 2 (default temp:22:26:90; single-input wirings read the fault word)
  --value1 V             invalid: Value1 reads 0xFFFFFFFF; word:0xHHHHHHHH a fixed bit pattern
  --value2 V             the same for Value2

Faults (repeatable; the first rule that applies wins, code rules before count rules):
  --fault CODE:KIND[:ARG][@TIMES]     every request of command CODE gets the fault
  --fault-every N:KIND[:ARG][@TIMES]  every N-th request (of any code) gets the fault
    KIND: no-answer      no reply; the request is not acted on
          negative       the reply 15 EB; the request is not acted on
          bad-checksum   the reply with its checksum off by one
          cut[:K]        only the first K bytes of the reply (default 1)
          noise[:K]      K noise bytes before the reply (default 3; never 06 or 15)
          delay[:MS]     the reply MS ms late (default 300)
          wrong-length[:N]  a well-formed reply of N data bytes (default one more than due)
          taken-late[:MS]   the request is carried out at once, its reply MS ms late
                         (default 300; 0: the reply never comes)
    @TIMES: the rule fires TIMES times, then stops

Line:
  --baud N               emulate the wire time at N bit/s: ten bit times a byte, for the request
                         (the reply waits for its end) and the reply (paced byte by byte); 0 off
  --turnaround MS        pause between a request's end and its reply (default 0)
  --line-noise N         N noise bytes a second on the line between frames, never 06 or 15, as a
                         long unshielded cable picks up (default 0, none; at most 1000)
  -h, --help             this text
  --version              the program's version

Unknown codes and wrong data lengths get the negative reply 15 EB; frames with a bad checksum get
no answer. The log has one line per frame: seconds since start, RX or TX, the code, the command's
name, a colon and the bytes in hex, and a note in brackets (faults, refusals, dropped bytes).
)";
}

}  // namespace sim
