// Memory pages over mmap/mprotect for the executable window procedure entries. No page is ever
// writable and executable at once: PAGE_EXECUTE_READWRITE is refused wherever it is asked for,
// so code is written into a read-write page that is then made read+execute.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/WinBase.h"

namespace {

// Every region VirtualAlloc made, by base address, with the protection of each page, so that
// VirtualProtect can answer the old protection and VirtualFree can release the whole region.
struct Region {
  std::size_t size = 0;
  std::vector<DWORD> pageProtect;
};

std::mutex regionsLock;
std::map<std::uintptr_t, Region> regions;

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// The mmap protection for a page protection, or -1 for one that is refused or unknown.
int ProtFor(DWORD protect) {
  switch (protect) {
    case PAGE_NOACCESS:
      return PROT_NONE;
    case PAGE_READONLY:
      return PROT_READ;
    case PAGE_READWRITE:
      return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE:
      return PROT_EXEC;
    case PAGE_EXECUTE_READ:
      return PROT_READ | PROT_EXEC;
    default:  // PAGE_EXECUTE_READWRITE among them
      return -1;
  }
}

std::size_t RoundUp(std::size_t size) {
  const std::size_t page = PageSize();
  return (size + page - 1) / page * page;
}

// The region that holds [address, address + size), or regions.end().
std::map<std::uintptr_t, Region>::iterator RegionHolding(std::uintptr_t address, std::size_t size) {
  auto it = regions.upper_bound(address);
  if (it == regions.begin()) return regions.end();
  --it;
  if (address + size > it->first + it->second.size || address + size < address) {
    return regions.end();
  }
  return it;
}

LPVOID Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  const int prot = ProtFor(protect);
  if (prot < 0 || size == 0 || (allocationType & (MEM_COMMIT | MEM_RESERVE)) == 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const bool commit = (allocationType & MEM_COMMIT) != 0;
  std::lock_guard<std::mutex> guard(regionsLock);
  const std::size_t page = PageSize();

  if (address != nullptr) {
    // Committing pages of a region reserved before.
    const auto start = reinterpret_cast<std::uintptr_t>(address) / page * page;
    const std::size_t length = RoundUp(reinterpret_cast<std::uintptr_t>(address) + size - start);
    auto it = RegionHolding(start, length);
    if (it == regions.end()) return Fail(ERROR_INVALID_PARAMETER);
    if (!commit) return reinterpret_cast<LPVOID>(start);
    if (mprotect(reinterpret_cast<void*>(start), length, prot) != 0) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    const std::size_t first = (start - it->first) / page;
    for (std::size_t i = 0; i < length / page; ++i) it->second.pageProtect[first + i] = protect;
    return reinterpret_cast<LPVOID>(start);
  }

  const std::size_t length = RoundUp(size);
  void* base = mmap(nullptr, length, commit ? prot : PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  Region region;
  region.size = length;
  region.pageProtect.assign(length / page, commit ? protect : PAGE_NOACCESS);
  regions[reinterpret_cast<std::uintptr_t>(base)] = std::move(region);
  return base;
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, DWORD* oldProtect) {
  const int prot = ProtFor(newProtect);
  if (prot < 0 || size == 0 || oldProtect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(regionsLock);
  const std::size_t page = PageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(address) / page * page;
  const std::size_t length = RoundUp(reinterpret_cast<std::uintptr_t>(address) + size - start);
  auto it = RegionHolding(start, length);
  if (it == regions.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (mprotect(reinterpret_cast<void*>(start), length, prot) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::size_t first = (start - it->first) / page;
  *oldProtect = it->second.pageProtect[first];
  for (std::size_t i = 0; i < length / page; ++i) it->second.pageProtect[first + i] = newProtect;
  return TRUE;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  std::lock_guard<std::mutex> guard(regionsLock);
  auto it = regions.find(reinterpret_cast<std::uintptr_t>(address));
  // Only whole regions are released, by their base and with size 0.
  if (freeType != MEM_RELEASE || size != 0 || it == regions.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  munmap(address, it->second.size);
  regions.erase(it);
  return TRUE;
}

BOOL FlushInstructionCache(HANDLE, LPCVOID address, SIZE_T size) {
  // x86-64 keeps instruction fetch coherent with stores; the builtin is a no-op there and does
  // the work on machines that need it.
  if (address != nullptr && size != 0) {
    char* begin = static_cast<char*>(const_cast<void*>(address));
    __builtin___clear_cache(begin, begin + size);
  }
  return TRUE;
}

HANDLE GetCurrentProcess() {
  // The pseudo handle that stands for the calling process.
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}
