// Port facts from sysfs, the device node, /proc and the UUCP lock folder. Nothing here opens the
// port itself.
#include "platform/kernel/PortFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/WinBase.h"
#include "platform/kernel/DevicePath.h"
#include "platform/kernel/SerialDeviceMap.h"
#include "platform/kernel/UucpLock.h"

namespace platform {
namespace {

// The pseudo-terminal multiplexer (/dev/ptmx and /dev/pts/ptmx): a descriptor of it is a master.
constexpr unsigned PtmxMajor = 5;
constexpr unsigned PtmxMinor = 2;

// The first line of a small text file, without its line end; empty when unreadable.
std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
    line.pop_back();
  }
  return line;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Parent(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// Climbs from the port's device folder to the USB interface (bInterfaceNumber) and the USB device
// (idVendor) above it. A UART on the main board or a pseudo-terminal has neither.
void ReadUsbFacts(const std::string& devicePath, PortFacts& facts) {
  std::string entryName = devicePath.substr(5);  // after "/dev/"
  std::replace(entryName.begin(), entryName.end(), '/', '!');
  std::string entry = CurrentSysfsClassTty() + "/" + entryName;
  struct stat st {};
  if (lstat((entry + "/device").c_str(), &st) != 0) return;  // no hardware: a pseudo-terminal
  std::string device = RealPath(entry + "/device");
  if (device.empty()) return;
  facts.Driver = LastComponent(RealPath(device + "/driver"));
  if (IsFile(device + "/port_number")) facts.PortNumber = FirstLine(device + "/port_number");
  std::string folder = device;
  // A USB device sits a few levels above its tty: interface, then device.
  for (int level = 0; level < 6 && folder != "/"; ++level, folder = Parent(folder)) {
    if (facts.Interface.empty() && IsFile(folder + "/bInterfaceNumber")) {
      facts.Interface = FirstLine(folder + "/bInterfaceNumber");
    }
    if (IsFile(folder + "/idVendor")) {
      facts.Usb = true;
      facts.VendorId = FirstLine(folder + "/idVendor");
      facts.ProductId = FirstLine(folder + "/idProduct");
      facts.Manufacturer = FirstLine(folder + "/manufacturer");
      facts.Product = FirstLine(folder + "/product");
      facts.SerialNumber = FirstLine(folder + "/serial");
      return;
    }
  }
}

bool ProcessHasGroup(gid_t group) {
  if (getegid() == group) return true;
  int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  count = getgroups(count, groups.data());
  return count > 0 && std::find(groups.begin(), groups.begin() + count, group) != groups.end();
}

// Whether the group database lists the user as a member (or as the primary group's owner).
bool GroupDatabaseListsUser(gid_t group) {
  passwd pw{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return false;
  }
  if (pw.pw_gid == group) return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) return false;
  }
  return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

std::string GroupName(gid_t group) {
  ::group gr{};
  ::group* found = nullptr;
  std::vector<char> buffer(16384);
  if (getgrgid_r(group, &gr, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::to_string(group);
  }
  return gr.gr_name;
}

std::string UserName(uid_t user) {
  passwd pw{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(user, &pw, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::to_string(user);
  }
  return pw.pw_name;
}

// What the user and group databases said of a node's owner and group, kept while a scan scope
// is open on this thread: the ports of one listing are mostly owned alike, and each answer reads
// /etc/passwd or /etc/group through. A scope is short, so a group given to the user meanwhile is
// seen by the next one.
struct NodeNames {
  uid_t User = 0;
  gid_t Group = 0;
  std::string Owner;
  std::string GroupName;
  bool GroupListed = false;
};
thread_local std::vector<NodeNames> knownNodeNames;
bool InScanScope();

const NodeNames& NamesOf(uid_t user, gid_t group) {
  if (!InScanScope()) knownNodeNames.clear();
  for (const NodeNames& known : knownNodeNames) {
    if (known.User == user && known.Group == group) return known;
  }
  knownNodeNames.push_back(
      {user, group, UserName(user), GroupName(group), GroupDatabaseListsUser(group)});
  return knownNodeNames.back();
}

void ReadNodeFacts(const std::string& devicePath, PortFacts& facts) {
  struct stat st {};
  if (stat(devicePath.c_str(), &st) != 0) return;
  const NodeNames& names = NamesOf(st.st_uid, st.st_gid);
  facts.Owner = names.Owner;
  facts.Group = names.GroupName;
  facts.Mode = static_cast<unsigned>(st.st_mode & 07777);
  facts.MayOpen = access(devicePath.c_str(), R_OK | W_OK) == 0;
  facts.GroupActive = ProcessHasGroup(st.st_gid);
  facts.GroupListed = names.GroupListed;
}

std::string ProgramOf(int pid) {
  return FirstLine("/proc/" + std::to_string(pid) + "/comm");
}

// The pseudo-terminal index a master descriptor serves, from its fdinfo; -1 when not told.
long MasterIndex(const std::string& fdinfo) {
  std::ifstream file(fdinfo);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("tty-index:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10);
  }
  return -1;
}

void AddProcess(std::vector<PortProcess>& list, int pid) {
  for (const PortProcess& p : list) {
    if (p.Pid == pid) return;
  }
  list.push_back({pid, ProgramOf(pid)});
}

// A character device some readable process other than this one has open. For a pseudo-terminal
// master the fdinfo file tells which terminal it serves; it is read only when asked.
struct OpenDevice {
  int Pid = 0;
  dev_t Device = 0;
  std::string MasterInfo;  // "/proc/<pid>/fdinfo/<fd>" for a master (ptmx), else empty
  // The terminal the master serves, read from MasterInfo at the first question (-2: not yet), so
  // that describing many ports reads each fdinfo file once.
  mutable long Index = -2;
  long ServedIndex() const {
    if (Index == -2) Index = MasterIndex(MasterInfo);
    return Index;
  }
};
using OpenDevices = std::vector<OpenDevice>;

// The open character devices of one process, looked at relative to its fd folder, so no path is
// walked from /proc again for each descriptor. The folder is read with getdents64 straight into
// a buffer on the stack: most processes of a machine have a handful of descriptors or none.
void ScanProcess(int procFd, long pid, OpenDevices& found) {
  char name[32];
  std::snprintf(name, sizeof name, "%ld/fd", pid);
  const int folder = openat(procFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;  // another user's process: not readable
  alignas(dirent64) char entries[4096];
  bool denied = false;
  while (!denied) {
    const ssize_t size = getdents64(folder, entries, sizeof entries);
    if (size <= 0) break;
    for (ssize_t at = 0; at < size && !denied;) {
      const auto* fd = reinterpret_cast<const dirent64*>(entries + at);
      at += fd->d_reclen;
      if (fd->d_name[0] == '.') continue;
      struct stat st {};
      if (fstatat(folder, fd->d_name, &st, 0) != 0) {
        // Following a descriptor is allowed or denied for the whole process at once (a
        // security module may deny one file's attributes alone: reading the link tells which).
        char target[8];
        denied = errno == EACCES && readlinkat(folder, fd->d_name, target, sizeof target) < 0 &&
                 errno == EACCES;
        continue;
      }
      if (!S_ISCHR(st.st_mode)) continue;
      OpenDevice open{static_cast<int>(pid), st.st_rdev, {}};
      if (::major(st.st_rdev) == PtmxMajor && ::minor(st.st_rdev) == PtmxMinor)
        open.MasterInfo = "/proc/" + std::to_string(pid) + "/fdinfo/" + fd->d_name;
      found.push_back(std::move(open));
    }
  }
  close(folder);
}

// The whole of a small /proc file; empty when it cannot be read.
std::string ProcText(int procFd, const char* path) {
  std::string text;
  const int file = openat(procFd, path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return text;
  char buffer[4096];
  ssize_t size = 0;
  while ((size = read(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(size));
  close(file);
  return text;
}

// The children of kthreadd, in order: on most machines nearly every process is a kernel thread,
// and a kernel thread holds no descriptor. Only when process 2 is kthreadd itself, a kernel
// thread by the flags its stat gives (a program may call itself anything, but not set those):
// in a container's own process numbers no kernel thread is seen at all. kthreadd also parents
// the programs the kernel starts (a core dump handler), so a child is still looked at when it
// runs a program (ProcessRunsAProgram).
std::vector<long> KernelThreadCandidates(int procFd) {
  constexpr unsigned long KernelThreadFlag = 0x00200000;  // PF_KTHREAD
  std::vector<long> pids;
  const std::string stat = ProcText(procFd, "2/stat");
  if (stat.rfind("2 (kthreadd) ", 0) != 0) return pids;
  // After the name: state, parent, group, session, terminal, its group, and the flags.
  std::istringstream fields(stat.substr(13));
  std::string field;
  for (int i = 0; i < 6; ++i) fields >> field;
  unsigned long flags = 0;
  if (!(fields >> flags) || (flags & KernelThreadFlag) == 0) return pids;
  const std::string children = ProcText(procFd, "2/task/2/children");
  const char* at = children.c_str();
  for (char* end = nullptr;; at = end) {
    const long pid = std::strtol(at, &end, 10);
    if (end == at) break;
    pids.push_back(pid);
  }
  pids.push_back(2);
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Whether the process runs a program: a kernel thread has none, so its exe link cannot be read.
// Asking costs one lookup and no descriptor, half of what looking through an empty fd folder
// does. A process this one may not look into cannot be read either, just as its fd folder.
bool ProcessRunsAProgram(int procFd, long pid) {
  char path[32];
  char target[8];
  std::snprintf(path, sizeof path, "%ld/exe", pid);
  return readlinkat(procFd, path, target, sizeof target) >= 0;
}

// The processes of one pass, handed out one at a time as /proc is read, so the threads start on
// the first of them while the rest are still being listed (on a machine of thousands of
// processes the listing alone is a few milliseconds). Taken in turn, not dealt out beforehand:
// the few processes with many descriptors do not pile up on one thread.
class ProcessQueue {
 public:
  void Add(const std::vector<long>& more) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      pids_.insert(pids_.end(), more.begin(), more.end());
    }
    ready_.notify_all();
  }
  void Close() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      closed_ = true;
    }
    ready_.notify_all();
  }
  // The next process to look at; false once the listing is read and every process taken.
  bool Take(long& pid) {
    std::unique_lock<std::mutex> guard(lock_);
    ready_.wait(guard, [&] { return next_ < pids_.size() || closed_; });
    if (next_ == pids_.size()) return false;
    pid = pids_[next_++];
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::vector<long> pids_;
  std::size_t next_ = 0;
  bool closed_ = false;
};

// One pass over /proc: every open character device of every readable process. The kernel's cost
// is per process and per descriptor and grows with the machine, so kernel threads are told
// apart cheaply, and a few threads share the processes once there are enough of them to pay for
// the threads: one for every 32 processes other than kernel threads listed so far.
OpenDevices ScanProcesses(std::size_t processesPerThread = 32) {
  OpenDevices found;
  const long self = static_cast<long>(getpid());
  const int procFd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (procFd < 0) return found;
  const std::vector<long> kernelThreads = KernelThreadCandidates(procFd);
  constexpr std::size_t MostThreads = 8;
  // The processors this process may run on, not all the machine has.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const std::size_t processors =
      sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? std::max(1, CPU_COUNT(&allowed)) : 1;
  const std::size_t mostThreads = std::min(MostThreads, processors);

  ProcessQueue queue;
  std::vector<OpenDevices> parts(mostThreads);
  auto scanPart = [&](std::size_t part) {
    for (long pid = 0; queue.Take(pid);) {
      if (std::binary_search(kernelThreads.begin(), kernelThreads.end(), pid) &&
          !ProcessRunsAProgram(procFd, pid)) {
        continue;
      }
      ScanProcess(procFd, pid, parts[part]);
    }
  };
  std::vector<std::thread> helpers;
  bool threadsLeft = true;
  std::size_t costly = 0;  // processes listed so far other than kernel threads
  // A few hundred processes a read: the threads start on the first while later ones are listed.
  alignas(dirent64) char entries[4096];
  std::vector<long> listed;
  for (;;) {
    const ssize_t size = getdents64(procFd, entries, sizeof entries);
    if (size <= 0) break;
    listed.clear();
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (*end != 0 || end == entry->d_name || pid <= 0 || pid == self) continue;
      listed.push_back(pid);
      costly += !std::binary_search(kernelThreads.begin(), kernelThreads.end(), pid);
    }
    queue.Add(listed);
    // As many threads as there are whole runs of processesPerThread such processes, one at least.
    while (threadsLeft && helpers.size() + 1 < mostThreads &&
           costly >= (helpers.size() + 2) * processesPerThread) {
      try {
        helpers.emplace_back(scanPart, helpers.size() + 1);
      } catch (const std::system_error&) {
        threadsLeft = false;  // no thread to be had: the ones there are share the rest
      }
    }
  }
  queue.Close();
  scanPart(0);
  for (std::thread& helper : helpers) helper.join();
  close(procFd);
  for (OpenDevices& part : parts)
    found.insert(found.end(), std::make_move_iterator(part.begin()),
                 std::make_move_iterator(part.end()));
  // In the order of the processes, whichever thread looked at each.
  std::stable_sort(found.begin(), found.end(),
                   [](const OpenDevice& a, const OpenDevice& b) { return a.Pid < b.Pid; });
  return found;
}

// The pass that the lookups of a HolderScanScope share, taken at the first lookup within it.
struct ScopeScan {
  int Depth = 0;
  bool Taken = false;
  OpenDevices Devices;
  // Which pass of the threads' scope this thread has drawn (0: none yet).
  unsigned long DrawnShare = 0;
};
thread_local ScopeScan scopeScan;

bool InScanScope() {
  return scopeScan.Depth > 0;
}

// The pass of a scope that reaches every thread: each thread draws it for its first look (the
// connects of a command that opens several ports at once); a thread's later looks (a reconnect)
// take passes of their own.
struct SharedScan {
  std::mutex Lock;
  int Depth = 0;
  unsigned long Generation = 0;  // counts the scopes, so a thread draws each one's pass once
  bool Taken = false;
  OpenDevices Devices;
  std::future<OpenDevices> Ahead;  // the pass being taken ahead of the first look
};
SharedScan& Shared() {
  static SharedScan shared;
  return shared;
}

// A pass for this thread: the shared one if this thread has not drawn it yet, else a new one.
OpenDevices NewPass() {
  SharedScan& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.Lock);
  if (shared.Depth == 0 || scopeScan.DrawnShare == shared.Generation) return ScanProcesses();
  if (!shared.Taken) {
    shared.Devices = shared.Ahead.valid() ? shared.Ahead.get() : ScanProcesses();
    shared.Taken = true;
  }
  scopeScan.DrawnShare = shared.Generation;
  return shared.Devices;  // a copy: the masters' indexes are read lazily, per thread
}

// The open devices to look through: the scope's pass when one is open, else a pass of its own.
const OpenDevices& CurrentOpenDevices(OpenDevices& own) {
  if (scopeScan.Depth == 0) {
    own = NewPass();
    return own;
  }
  if (!scopeScan.Taken) {
    scopeScan.Devices = NewPass();
    scopeScan.Taken = true;
  }
  return scopeScan.Devices;
}

// Every other process with the device open: holders of the device itself, and, for a
// pseudo-terminal slave, the peers that hold its master.
void ScanOpenFiles(dev_t device, std::vector<PortProcess>& holders, PortProcess* peer) {
  const long ptyIndex = PseudoTerminalIndex(device);
  OpenDevices own;
  const OpenDevices& devices = CurrentOpenDevices(own);
  std::vector<int> peers, holding;
  for (const OpenDevice& open : devices) {
    if (open.Device == device) {
      holding.push_back(open.Pid);
    } else if (ptyIndex >= 0 && !open.MasterInfo.empty() && open.ServedIndex() == ptyIndex) {
      peers.push_back(open.Pid);
    }
  }
  // A process that serves the terminal's master is its peer even where it holds the terminal
  // itself too.
  for (int pid : holding) {
    if (std::find(peers.begin(), peers.end(), pid) == peers.end()) AddProcess(holders, pid);
  }
  if (peer != nullptr && !peers.empty()) {
    std::sort(peers.begin(), peers.end());
    *peer = {peers.front(), ProgramOf(peers.front())};
  }
}

// Lock files are named after the device's last name component: LCK..ttyUSB0, LCK..3 for pts/3.
void ScanLockFiles(const std::string& devicePath, std::vector<PortProcess>& holders) {
  int pid = LockFilePid(LockFilePath(devicePath));
  if (IsLiveLockHolder(pid)) AddProcess(holders, pid);
}

}  // namespace

std::vector<PortProcess> FindPortHolders(const std::string& devicePath) {
  std::vector<PortProcess> holders;
  struct stat st {};
  if (stat(devicePath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return holders;
  ScanOpenFiles(st.st_rdev, holders, nullptr);
  ScanLockFiles(devicePath, holders);
  return holders;
}

PortFacts DescribePort(std::string_view name, bool lookForHolders) {
  PortFacts facts;
  DWORD error = ERROR_SUCCESS;
  std::optional<PortDevice> device = ResolvePortDevice(name, error);
  if (!device) return facts;
  facts.Device = device->Path;
  facts.Exists = true;
  struct stat st {};
  facts.Virtual = lstat(("/dev/" + std::string(name)).c_str(), &st) != 0;
  if (facts.Virtual &&
      lstat((CurrentPortsDirectory() + "/" + std::string(name)).c_str(), &st) == 0) {
    facts.LinkIdentity = static_cast<unsigned long long>(st.st_ino) * 1000003ull ^
                         static_cast<unsigned long long>(st.st_ctim.tv_sec) * 1000000000ull ^
                         static_cast<unsigned long long>(st.st_ctim.tv_nsec);
  }
  ReadUsbFacts(facts.Device, facts);
  ReadNodeFacts(facts.Device, facts);
  if (lookForHolders && stat(facts.Device.c_str(), &st) == 0) {
    ScanOpenFiles(st.st_rdev, facts.Holders, &facts.Peer);
    ScanLockFiles(facts.Device, facts.Holders);
  }
  return facts;
}

HolderScanScope::HolderScanScope(Reach reach) : EveryThread(reach == Reach::EveryThread) {
  if (EveryThread) {
    SharedScan& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.Lock);
    if (shared.Depth++ == 0) ++shared.Generation;
    return;
  }
  ++scopeScan.Depth;
}

HolderScanScope::~HolderScanScope() {
  if (EveryThread) {
    SharedScan& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.Lock);
    if (--shared.Depth == 0) {
      if (shared.Ahead.valid()) shared.Ahead.wait();  // no pass outlives its scope
      shared.Ahead = {};
      shared.Taken = false;
      shared.Devices = {};
    }
    return;
  }
  if (--scopeScan.Depth == 0) {
    scopeScan.Taken = false;
    scopeScan.Devices = {};
    knownNodeNames.clear();
  }
}

// A pass taken ahead races the command's own start, and the command's first look waits for it:
// it takes more threads than a pass at a look does.
constexpr std::size_t AheadProcessesPerThread = 8;

void HolderScanScope::TakePassAhead() {
  if (!EveryThread) return;
  SharedScan& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.Lock);
  if (shared.Taken || shared.Ahead.valid()) return;
  try {
    shared.Ahead = std::async(std::launch::async, ScanProcesses, AheadProcessesPerThread);
  } catch (const std::system_error&) {
    // No thread to be had: the pass is taken at the first look, as it is without.
  }
}

DWORD ErrorOfOpenErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EBUSY:
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace platform
