// The reply reader on arbitrary bytes from the converter's side of a real pseudo-terminal,
// opened through the console's own path: the terminal published as a virtual port, as the
// simulator publishes its own, and opened by that name (FrameLink::Open, CreateFileA). Each input
// is checked against a plain model of the reply rules: the result and the reason of a failure,
// how many bytes the reader took from the line, whether it purged the input, and the data it
// returns.
//
// Input: the data length the request expects; a byte whose high bit puts the link out of step
// before the request (as after a failed exchange) and whose low seven bits count the stale bytes
// that follow (on the line before the request goes out); then the line's answer to the request
// and, out of step, to the identification that proves a reply. The whole answer is in the
// port's input queue before the reader starts, and the reply window is short, so "the line
// falls silent" is "the answer ends".
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "link/FrameLink.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t MaxAnswer = 1024;  // beyond the hunt's bound and a frame: every rule is reached

// Short, so an answer that ends costs little; the hunt over a whole queued answer takes far less.
constexpr DWORD ReplyWindowMs = 1;

struct Expected {
  bool Ok = false;
  LinkFailure Why = LinkFailure::None;
  size_t Taken = 0;     // bytes the reader consumed from the line
  bool Purged = false;  // the input queue flushed
  size_t Start = 0;     // where the reply's first byte (06 or 15) is
  size_t Dropped = 0;   // bytes the hunt dropped
  bool InStep = false;  // the link after the reply
};

// The reply rules for a reply read from `from` on. What waited on the line before the request
// is not part of the reply. Hunt: bytes other than 06 and 15 are dropped, the 256th dropped byte
// gives up with a purge (noise); silence gives up without one (no reply, or noise after dropped
// bytes). A 06 is followed by a length (at most 61, else a purge) and that many data bytes and a
// checksum; a 15 by a checksum. Cut short (a lone 06 too) or summing to other than 0: purged. A
// well-formed 15 EB (negative), or a length other than the one expected, fails as it stands.
Expected Reply(const Bytes& line, size_t from, uint8_t wanted) {
  Expected e;
  size_t at = from;
  for (int dropped = 0;; ++dropped) {
    if (at == line.size()) {
      e.Taken = at;
      e.Why = dropped == 0 ? LinkFailure::NoReply : LinkFailure::Noise;
      return e;
    }
    const uint8_t b = line[at++];
    if (b == FrameLink::Ack || b == FrameLink::Nak) break;
    e.Dropped = static_cast<size_t>(dropped) + 1;
    if (dropped + 1 >= FrameLink::HuntDropLimit) {
      e.Taken = at;
      e.Purged = true;
      e.Why = LinkFailure::Noise;
      return e;
    }
  }
  e.Start = at - 1;
  const bool positive = line[e.Start] == FrameLink::Ack;
  size_t need = 1;  // a NAK's checksum
  if (positive) {
    if (at == line.size()) {
      e.Taken = at;
      e.Purged = true;  // a lone ACK
      e.Why = LinkFailure::CutShort;
      return e;
    }
    const uint8_t length = line[at++];
    if (length > FrameLink::MaxReplyData) {
      e.Taken = at;
      e.Purged = true;
      e.Why = LinkFailure::Checksum;
      return e;
    }
    need = size_t{length} + 1;
  }
  const size_t body = std::min(need, line.size() - at);
  at += body;
  e.Taken = at;
  unsigned sum = 0;
  for (size_t i = e.Start; i < at; ++i) sum += line[i];
  if (body < need || (sum & 0xFF) != 0) {
    e.Purged = true;
    e.Why = body < need ? LinkFailure::CutShort : LinkFailure::Checksum;
    return e;
  }
  e.Ok = positive && line[e.Start + 1] == wanted;
  e.Why = !positive ? LinkFailure::Negative : e.Ok ? LinkFailure::None : LinkFailure::WrongLength;
  return e;
}

// The converter's identification, as the line's own proofs answer it.
const Bytes Identification = {0x06, 0x08, 'Z', 'A', 'V', 'I', 'X', 0, 0, 0, 0x60};

// The step rules. In step, the reply stands as it is, and the link stays in step after a good
// reply or a refusal. Out of step, a reply that would be taken (good, or a refusal) is taken
// only when the next reply on the line is the converter's identification and no reply starts
// after it (noise may follow, but not a flood of it); else the transfer fails out of step,
// having read what the identification's reply and the look for a further reply read.
Expected Model(const Bytes& line, uint8_t wanted, bool inStep) {
  Expected e = Reply(line, 0, wanted);
  const bool taken = e.Ok || e.Why == LinkFailure::Negative;
  e.InStep = taken;
  if (inStep || !taken) return e;
  const Expected proof = Reply(line, e.Taken, 8);
  const bool own = proof.Ok && std::equal(Identification.begin(), Identification.end(),
                                          line.begin() + static_cast<long>(proof.Start));
  e.Taken = proof.Taken;
  e.Purged = proof.Purged;
  if (own) {
    // Everything after the identification is looked at, up to the first 06 or 15; the 256th
    // byte that starts no reply ends the look with a purge, and the line is not quiet.
    size_t at = proof.Taken;
    for (int dropped = 0; at < line.size() && dropped < FrameLink::HuntDropLimit; ++dropped) {
      const uint8_t b = line[at++];
      if (b == FrameLink::Ack || b == FrameLink::Nak) break;
    }
    const bool replyStarts =
        at > proof.Taken && (line[at - 1] == FrameLink::Ack || line[at - 1] == FrameLink::Nak);
    e.Taken = at;
    e.Purged = !replyStarts && at - proof.Taken == size_t{FrameLink::HuntDropLimit};
    if (!replyStarts && !e.Purged) return e;
  }
  e.Ok = false;
  e.Why = LinkFailure::OutOfStep;
  e.InStep = false;
  return e;
}

class Line {
 public:
  Line() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    FUZZ_CHECK(master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0,
               "no pseudo-terminal");
    const std::string slave = ptsname(master_);
    // A ports folder of this run's own, with the terminal in it under the name the link opens.
    char folder[] = "/tmp/zavix-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr, "no runtime folder");
    runtime_ = folder;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    const std::string ports = runtime_ + "/zavix/ports";
    FUZZ_CHECK(mkdir((runtime_ + "/zavix").c_str(), 0700) == 0 && mkdir(ports.c_str(), 0700) == 0,
               "cannot make %s", ports.c_str());
    port_ = ports + "/FUZZ";
    FUZZ_CHECK(symlink(slave.c_str(), port_.c_str()) == 0, "cannot publish %s", slave.c_str());
    // The test's own look at the port's input queue; it never reads.
    inspector_ = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    FUZZ_CHECK(inspector_ >= 0, "cannot open %s", slave.c_str());
    int on = 1;
    ioctl(master_, TIOCPKT, &on);  // the master reports the port's purges
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    link_.Port->Timeouts = {0, 0, ReplyWindowMs, 0, 100};
    // The request's wire time (and the guard after a failed exchange) stays far below a
    // millisecond; a pseudo-terminal carries bytes at any rate.
    link_.Port->BaudRate = 921600;
    FUZZ_CHECK(link_.Open("FUZZ"), "FrameLink cannot open %s as FUZZ", slave.c_str());
    // The first proof makes the converter's identification known.
    Step(false);
    Step(true);
  }
  ~Line() {
    link_.Close();
    unlink(port_.c_str());
    rmdir((runtime_ + "/zavix/ports").c_str());
    rmdir((runtime_ + "/zavix").c_str());
    rmdir(runtime_.c_str());
  }

  FrameLink& Link() { return link_; }

  // Empties the master's side; true when a purge of the port's input was reported.
  bool Drain() {
    bool purged = false;
    uint8_t buffer[2048];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return purged;
      if (buffer[0] != TIOCPKT_DATA && (buffer[0] & TIOCPKT_FLUSHREAD) != 0) purged = true;
    }
  }

  int Queued() const {
    int n = 0;
    ioctl(inspector_, TIOCINQ, &n);
    return n;
  }

  // Puts the answer into the port's input queue and waits until all of it is there.
  void Answer(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Queued() < static_cast<int>(bytes.size())) {
      FUZZ_CHECK(std::chrono::steady_clock::now() < giveUp, "%d of %zu bytes arrived", Queued(),
                 bytes.size());
      std::this_thread::yield();
    }
  }

  void Clear() {
    tcflush(inspector_, TCIFLUSH);
    Drain();
  }

  // Puts the link in step or out of step: a request left unanswered, or one answered and
  // proved by the converter's identification.
  void Step(bool inStep) {
    if (link_.InStep() == inStep) return;
    link_.SendRequest(CommandCode::FirmwareVersion, 0);
    Drain();
    if (inStep) {
      Bytes answer = {0x06, 0x02, 0x02, 0x01, 0xF5};
      answer.insert(answer.end(), Identification.begin(), Identification.end());
      Answer(answer);
    }
    link_.ReceiveReply(2);
    Clear();
    FUZZ_CHECK(link_.InStep() == inStep, "the link is not %s", inStep ? "in step" : "out of step");
  }

 private:
  int master_ = -1;
  int inspector_ = -1;
  std::string runtime_;
  std::string port_;
  FrameLink link_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > MaxAnswer + 2) return 0;
  static Line line;
  const uint8_t wanted = data[0];
  const bool inStep = (data[1] & 0x80) == 0;
  const size_t staleCount = std::min<size_t>(data[1] & 0x7F, size - 2);
  const Bytes stale(data + 2, data + 2 + staleCount);
  const Bytes answer(data + 2 + staleCount, data + size);

  FrameLink& link = line.Link();
  line.Step(inStep);
  line.Answer(stale);
  const auto sent = std::chrono::steady_clock::now();
  link.SendRequest(CommandCode::FirmwareVersion, 0);
  line.Drain();
  line.Answer(answer);
  const bool ok = link.ReceiveReply(wanted);
  const double tookMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
  const int left = line.Queued();
  const bool purged = line.Drain();
  const LinkFailure why = link.LastFailure();
  const Expected e = Model(answer, wanted, inStep);

  // The hunt also ends at its limit, dropped bytes or not: on a loaded machine a long run of
  // noise may outlast it, and the reader then gives up on noise with a purge. Past that limit
  // only what is taken is checked: a reply the rules do not take is never taken.
  const bool late = tookMs >= FrameLink::HuntWindows * ReplyWindowMs;
  if (!late) {
    FUZZ_CHECK(ok == e.Ok, "%zu bytes, length %d wanted: result %d, the rules say %d",
               answer.size(), wanted, ok, e.Ok);
    FUZZ_CHECK(why == e.Why, "%zu bytes, length %d wanted: failure %d, the rules say %d",
               answer.size(), wanted, static_cast<int>(why), static_cast<int>(e.Why));
    FUZZ_CHECK(purged == e.Purged, "%zu bytes, length %d wanted: purged %d, the rules say %d",
               answer.size(), wanted, purged, e.Purged);
    FUZZ_CHECK(link.InStep() == e.InStep, "%zu bytes, length %d wanted: in step %d, rules %d",
               answer.size(), wanted, link.InStep(), e.InStep);
    if (!e.Purged) {
      FUZZ_CHECK(left == static_cast<int>(answer.size() - e.Taken),
                 "%zu bytes: %d left on the line, the rules take %zu", answer.size(), left,
                 e.Taken);
    }
  }
  FUZZ_CHECK(!ok || e.Ok, "%zu bytes, length %d wanted: taken, the rules refuse it", answer.size(),
             wanted);
  if (purged) FUZZ_CHECK(left == 0, "%d bytes left after a purge", left);
  if (ok) {
    FUZZ_CHECK(std::memcmp(link.Frame, &answer[e.Start], size_t{wanted} + 3) == 0,
               "the reply's bytes are not the ones at %zu of the line", e.Start);
  }
  line.Clear();
  return 0;
}
