// The per-object window procedure entries. Each allocation of entries is one region of three
// pages: the code page with the 454 entries, the stub page they all call, and the cell page
// where every entry's object (or, while it is free, the next free entry) is kept. The two code
// pages are written once and then made read+execute; only the cell page stays writable.
#include "framework/InstanceEntries.h"

#include <cstdint>
#include <cstring>

#include "framework/WindowObject.h"

namespace {

constexpr std::size_t PageBytes = 4096;
constexpr std::size_t CodePageOffset = 0;
constexpr std::size_t StubPageOffset = PageBytes;
constexpr std::size_t CellPageOffset = 2 * PageBytes;
constexpr std::size_t RegionBytes = 3 * PageBytes;
// An entry is "call rel32" to the stub; the return address it pushes is 5 bytes into it.
constexpr std::size_t CallLength = 5;
// The cell of the entry at code offset e lies at cell page offset e.
constexpr std::int32_t ReturnToCell =
    static_cast<std::int32_t>(CellPageOffset - CodePageOffset - CallLength);

static_assert(InstanceEntryOffset + InstanceEntryStride * InstanceEntriesPerPage == PageBytes,
              "454 entries fill the code page");

InstanceEntry freeList = nullptr;
std::uint8_t* pageList = nullptr;  // code page of the most recent region
InstancePageFault pageFault = InstancePageFault::None;

void Put32(std::uint8_t* at, std::int32_t value) {
  std::memcpy(at, &value, sizeof value);
}
void Put64(std::uint8_t* at, std::uint64_t value) {
  std::memcpy(at, &value, sizeof value);
}

std::uint8_t* CellOf(InstanceEntry entry) {
  return reinterpret_cast<std::uint8_t*>(entry) + (CellPageOffset - CodePageOffset);
}

void* ReadCell(const void* cell) {
  void* value;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

void WriteCell(void* cell, const void* value) {
  std::memcpy(cell, &value, sizeof value);
}

// The stub, entered with the entry's return address on the stack:
//   pop r8                  ; the return address, entry + 5
//   lea r8, [r8 + disp32]   ; the entry's cell in the cell page
//   jmp [rip + 0]           ; on to InstanceWindowProc, the 64-bit address that follows
// The caller's stack is then exactly as it called the entry, and r8 is the fifth argument.
void WriteStub(std::uint8_t* stub) {
  std::memset(stub, 0xCC, PageBytes);
  const std::uint8_t code[] = {0x41, 0x58, 0x4D, 0x8D, 0x80, 0, 0, 0, 0, 0xFF, 0x25, 0, 0, 0, 0};
  std::memcpy(stub, code, sizeof code);
  Put32(stub + 5, ReturnToCell);
  Put64(stub + sizeof code, reinterpret_cast<std::uint64_t>(&InstanceWindowProc));
}

// Offset 0 of the code page links to the page allocated before; entry k sits at 10 + 9k.
void WriteEntries(std::uint8_t* code, std::uint8_t* previousPage) {
  std::memset(code, 0xCC, PageBytes);
  Put64(code, reinterpret_cast<std::uint64_t>(previousPage));
  for (int k = 0; k < InstanceEntriesPerPage; ++k) {
    std::uint8_t* entry = code + InstanceEntryOffset + InstanceEntryStride * k;
    entry[0] = 0xE8;
    const auto target = static_cast<std::int64_t>(StubPageOffset - CodePageOffset);
    const auto from =
        static_cast<std::int64_t>(InstanceEntryOffset + InstanceEntryStride * k + CallLength);
    Put32(entry + 1, static_cast<std::int32_t>(target - from));
  }
}

// A new region with its entries on the free list (the page's last entry on top), or false when
// the system refuses the memory.
bool AddPage() {
  const DWORD writable =
      pageFault == InstancePageFault::Allocate ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
  auto* region =
      static_cast<std::uint8_t*>(VirtualAlloc(nullptr, RegionBytes, MEM_COMMIT, writable));
  if (region == nullptr) return false;
  std::uint8_t* code = region + CodePageOffset;
  WriteEntries(code, pageList);
  WriteStub(region + StubPageOffset);
  std::memset(region + CellPageOffset, 0, PageBytes);

  const DWORD executable =
      pageFault == InstancePageFault::Protect ? PAGE_EXECUTE_READWRITE : PAGE_EXECUTE_READ;
  DWORD old = 0;
  if (!VirtualProtect(region, CellPageOffset, executable, &old)) {
    VirtualFree(region, 0, MEM_RELEASE);
    return false;
  }
  FlushInstructionCache(GetCurrentProcess(), region, CellPageOffset);

  pageList = code;
  for (int k = 0; k < InstanceEntriesPerPage; ++k) {
    auto entry =
        reinterpret_cast<InstanceEntry>(code + InstanceEntryOffset + InstanceEntryStride * k);
    WriteCell(CellOf(entry), reinterpret_cast<const void*>(freeList));
    freeList = entry;
  }
  return true;
}

}  // namespace

InstanceEntry AllocateInstance(WindowObject* object) {
  if (freeList == nullptr && !AddPage()) return nullptr;
  InstanceEntry entry = freeList;
  freeList = reinterpret_cast<InstanceEntry>(ReadCell(CellOf(entry)));
  WriteCell(CellOf(entry), object);
  return entry;
}

void ReleaseInstance(InstanceEntry entry) {
  if (entry == nullptr) return;
  WriteCell(CellOf(entry), reinterpret_cast<const void*>(freeList));
  freeList = entry;
}

LRESULT InstanceWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
                           const void* cell) {
  WindowMessage msg;
  msg.Handle = handle;
  msg.Message = message;
  msg.WParam = wParam;
  msg.LParam = lParam;
  ReceiveMessage(static_cast<WindowObject*>(ReadCell(cell)), msg);
  return msg.Result;
}

InstanceEntry FreeInstanceList() {
  return freeList;
}

const void* InstancePageList() {
  return pageList;
}

void SetInstancePageFault(InstancePageFault fault) {
  pageFault = fault;
}
