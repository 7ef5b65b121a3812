// The per-object entries: page structure and order of allocation, last-released-first-reused,
// entries as working window procedures, pages never writable and executable at once, and a
// page that cannot be had.
#include <gtest/gtest.h>
#include <ostream>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/InstanceEntries.h"
#include "framework/Window.h"
#include "platform/Windows.h"
#include "platform/start/DisplayStart.h"
#include "platform/ui/DisplayBackend.h"

namespace {

// Checks the allocator that gives an object a callable entry, usable as a window procedure, and
// the page functions with their protection rules. An entry's address is split into its page and
// its number there, while fake object addresses stand for windows. The free list outlives a single
// test, so tests that need a fresh page first drain it and keep what they took in Held. TearDown
// then lifts a simulated page fault and gives those entries back. Page permissions are read from
// /proc/self/maps, independently of what the page functions report.
std::uintptr_t Address(InstanceEntry entry) {
  return reinterpret_cast<std::uintptr_t>(entry);
}

std::uintptr_t PageOf(InstanceEntry entry) {
  // Clearing the low 12 bits rounds down to the 4096-byte page: 0x7012A3 becomes 0x701000.
  return Address(entry) & ~std::uintptr_t{4095};
}

// The entry number within its code page, from its offset 10 + 9k.
int EntryNumber(InstanceEntry entry) {
  // With 454 entries the highest, number 453, starts at 10 + 9 * 453 = 4087 and its nine bytes end
  // exactly at 4096. The remainder is checked because the division would hide a misplaced entry.
  const auto offset = static_cast<int>(Address(entry) - PageOf(entry));
  EXPECT_EQ((offset - InstanceEntryOffset) % InstanceEntryStride, 0) << "offset " << offset;
  return (offset - InstanceEntryOffset) / InstanceEntryStride;
}

// A distinct, never dereferenced object address per number: the entries store and return the
// address, and only the object query is sent through them here.
WindowObject* FakeObject(int n) {
  // Static, so a number maps to the same address in every call. The numbers in use reach
  // InstanceEntriesPerPage + 1, well inside the array.
  static char objects[2 * InstanceEntriesPerPage + 2];
  return reinterpret_cast<WindowObject*>(&objects[n]);
}

// Takes every entry that is free now, so that the next allocation needs a fresh page.
std::vector<InstanceEntry> DrainFreeList() {
  // The loop looks at the list head before allocating, so it stops without causing a new page
  // itself. The caller has to release what it receives.
  std::vector<InstanceEntry> taken;
  while (FreeInstanceList() != nullptr) taken.push_back(AllocateInstance(FakeObject(0)));
  return taken;
}

void ReleaseAll(std::vector<InstanceEntry>& entries) {
  // The last element is released last and so becomes the head of the free list. Clearing the
  // vector keeps a second call from releasing the same entries again.
  for (InstanceEntry entry : entries) ReleaseInstance(entry);
  entries.clear();
}

// The permissions column of /proc/self/maps ("r-xp") for the mapping that holds address.
std::string Permissions(std::uintptr_t address) {
  // Opened afresh on each call, so a change of protection since the last call is seen.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    const auto dash = range.find('-');
    // A range such as "7f1000-7f2000" is hexadecimal and excludes its upper end, which matters
    // where neighbouring pages differ in permissions.
    const std::uintptr_t low = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uintptr_t high = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (address >= low && address < high) return perms;
  }
  return "unmapped";
}

class InstanceEntriesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::StartHeadless();
    StartFramework();
  }
  void TearDown() override {
    // Lifted even when an assertion ended the test early; otherwise later tests could not get
    // pages.
    SetInstancePageFault(InstancePageFault::None);
    ReleaseAll(Held);
  }
  std::vector<InstanceEntry> Held;
};

TEST_F(InstanceEntriesTest, PagesFillFromTheTopAndTheNextObjectStartsANewPage) {
  // The drained entries stay in Held during the test, so the allocations below cannot be served
  // from older pages.
  Held = DrainFreeList();
  // Read before the first allocation, which puts the new page at the head of the page list.
  const void* previousPage = InstancePageList();

  std::vector<InstanceEntry> page;
  for (int n = 0; n < InstanceEntriesPerPage; ++n) page.push_back(AllocateInstance(FakeObject(n)));
  ASSERT_NE(page.front(), nullptr);
  EXPECT_EQ(EntryNumber(page.front()), InstanceEntriesPerPage - 1) << "first takes the highest";
  EXPECT_EQ(reinterpret_cast<const void*>(PageOf(page.front())), InstancePageList());
  // The start of a page, ahead of its first entry at offset 10, holds the address of the page made
  // before it.
  std::uintptr_t link;
  std::memcpy(&link, reinterpret_cast<const void*>(PageOf(page.front())), sizeof link);
  EXPECT_EQ(link, reinterpret_cast<std::uintptr_t>(previousPage)) << "page links to the last";
  for (int n = 0; n < InstanceEntriesPerPage; ++n) {
    EXPECT_EQ(PageOf(page[n]), PageOf(page.front())) << "entry " << n;
    EXPECT_EQ(EntryNumber(page[n]), InstanceEntriesPerPage - 1 - n) << "entry " << n;
  }
  EXPECT_EQ(FreeInstanceList(), nullptr) << "454 objects fill one page";

  InstanceEntry next = AllocateInstance(FakeObject(InstanceEntriesPerPage));
  ASSERT_NE(next, nullptr);
  EXPECT_NE(PageOf(next), PageOf(page.front())) << "the 455th live object needs a second page";
  EXPECT_EQ(EntryNumber(next), InstanceEntriesPerPage - 1);
  // Appended rather than assigned, because Held still carries the drained entries.
  Held.insert(Held.end(), page.begin(), page.end());
  Held.push_back(next);
}

TEST_F(InstanceEntriesTest, ReleasedEntriesComeBackLastInFirstOut) {
  InstanceEntry a = AllocateInstance(FakeObject(1));
  InstanceEntry b = AllocateInstance(FakeObject(2));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ReleaseInstance(a);
  ReleaseInstance(b);
  InstanceEntry again = AllocateInstance(FakeObject(3));
  EXPECT_EQ(again, b) << "the last released comes back first";
  EXPECT_EQ(again(nullptr, ObjectQueryMessage, 0, 0), reinterpret_cast<LRESULT>(FakeObject(3)))
      << "a reused entry hands on its new object";
  InstanceEntry second = AllocateInstance(FakeObject(4));
  EXPECT_EQ(second, a);
  // These are the same two entries as a and b, so only this pair is listed; adding a and b would
  // release them twice.
  Held = {again, second};
  const InstanceEntry head = FreeInstanceList();
  ReleaseInstance(nullptr);
  EXPECT_EQ(FreeInstanceList(), head) << "releasing null changes nothing";
}

TEST_F(InstanceEntriesTest, EachEntryAnswersWithItsOwnObject) {
  // Across a page boundary, every entry called as a window procedure hands its own object on.
  for (int n = 0; n < InstanceEntriesPerPage + 2; ++n) {
    Held.push_back(AllocateInstance(FakeObject(n)));
  }
  // The answers are asked for only after all allocations, so a later allocation that disturbed an
  // earlier entry would show. With 456 entries alive, one page of 454 cannot hold them all.
  for (int n = 0; n < static_cast<int>(Held.size()); ++n) {
    const LRESULT answer = Held[n](nullptr, ObjectQueryMessage, 0, 0);
    ASSERT_EQ(answer, reinterpret_cast<LRESULT>(FakeObject(n))) << "entry " << n;
  }
}

TEST_F(InstanceEntriesTest, CodeIsNeverWritableAndCellsNeverExecutable) {
  InstanceEntry entry = AllocateInstance(FakeObject(7));
  ASSERT_NE(entry, nullptr);
  Held.push_back(entry);
  // Stub and cell pages follow the entry page directly, so fixed distances from its start reach
  // them.
  const std::uintptr_t code = PageOf(entry);
  EXPECT_EQ(Permissions(code), "r-xp") << "entry page";
  EXPECT_EQ(Permissions(code + 4096), "r-xp") << "stub page";
  EXPECT_EQ(Permissions(code + 2 * 4096), "rw-p") << "cell page";
}

TEST(MemoryPages, WritableAndExecutableAtOnceIsRefused) {
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_EXECUTE_READWRITE), nullptr);
  void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Permissions(reinterpret_cast<std::uintptr_t>(page)), "rw-p");
  // Code has to be written while the page is read-write, then switched to execute-read before it
  // is called.
  static_cast<unsigned char*>(page)[0] = 0xC3;  // ret
  DWORD old = 0;
  EXPECT_FALSE(VirtualProtect(page, 4096, PAGE_EXECUTE_READWRITE, &old));
  EXPECT_EQ(Permissions(reinterpret_cast<std::uintptr_t>(page)), "rw-p") << "left as it was";
  ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_EXECUTE_READ, &old));
  EXPECT_EQ(old, PAGE_READWRITE);
  EXPECT_EQ(Permissions(reinterpret_cast<std::uintptr_t>(page)), "r-xp");
  // Makes sure the processor fetches the byte just written and not stale instructions.
  EXPECT_TRUE(FlushInstructionCache(GetCurrentProcess(), page, 4096));
  reinterpret_cast<void (*)()>(page)();  // the written code runs
  EXPECT_TRUE(VirtualProtect(page, 4096, PAGE_READONLY, &old));
  EXPECT_EQ(old, PAGE_EXECUTE_READ);
  // MEM_RELEASE takes the base address of the allocation and a size of 0.
  EXPECT_FALSE(VirtualFree(static_cast<char*>(page) + 1, 0, MEM_RELEASE)) << "not a base";
  EXPECT_TRUE(VirtualFree(page, 0, MEM_RELEASE));
  EXPECT_EQ(Permissions(reinterpret_cast<std::uintptr_t>(page)), "unmapped");
  EXPECT_FALSE(VirtualFree(page, 0, MEM_RELEASE)) << "released twice";
}

TEST(MemoryPages, ReservedPagesAreCommittedOnRequest) {
  auto* base = static_cast<char*>(VirtualAlloc(nullptr, 2 * 4096, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(Permissions(reinterpret_cast<std::uintptr_t>(base)), "---p") << "reserved only";
  // Commitment works in whole pages: asking for 100 bytes makes all 4096 of the second page
  // usable, while the first stays reserved.
  EXPECT_EQ(VirtualAlloc(base + 4096, 100, MEM_COMMIT, PAGE_READWRITE), base + 4096);
  EXPECT_EQ(Permissions(reinterpret_cast<std::uintptr_t>(base) + 4096), "rw-p");
  EXPECT_EQ(Permissions(reinterpret_cast<std::uintptr_t>(base)), "---p");
  EXPECT_EQ(VirtualAlloc(base + 4096, 100, MEM_COMMIT, PAGE_EXECUTE_READWRITE), nullptr);
  DWORD old = 0;
  EXPECT_FALSE(VirtualProtect(base, 4096, PAGE_READONLY, nullptr)) << "the old value is owed";
  EXPECT_TRUE(VirtualProtect(base + 4096, 4096, PAGE_READONLY, &old));
  EXPECT_EQ(old, PAGE_READWRITE);
  // Starting at the second of two pages, a length of two pages would end one page past the
  // reservation.
  EXPECT_FALSE(VirtualProtect(base + 4096, 2 * 4096, PAGE_READONLY, &old)) << "beyond the region";
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(ModuleHandle, TheProgramsModuleIsFixedAndNonNull) {
  HMODULE module = GetModuleHandleA(nullptr);
  EXPECT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), module);
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

// A page that cannot be had, refused at allocation or at making it executable.
struct PageFaultRow {
  // Names the row in test listings instead of dumping its bytes.
  friend void PrintTo(const PageFaultRow& row, std::ostream* out) { *out << row.name; }
  // Also used as the test name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  InstancePageFault fault;
};

// Deriving from InstanceEntriesTest brings in the TearDown that lifts the fault.
class InstancePageFaultTest : public InstanceEntriesTest,
                              public ::testing::WithParamInterface<PageFaultRow> {};

TEST_P(InstancePageFaultTest, CreationFailsCleanly) {
  // An entry left on the free list would satisfy the request without a new page, and the fault
  // would never be met.
  Held = DrainFreeList();
  SetInstancePageFault(GetParam().fault);
  EXPECT_EQ(AllocateInstance(FakeObject(1)), nullptr);

  // Construction succeeds without an entry; the failure is reported by Create, and the object must
  // still be freed normally.
  auto* window = new Window(nullptr, "no entry");
  EXPECT_EQ(window->Instance, nullptr);
  EXPECT_FALSE(window->Create());
  EXPECT_EQ(window->Handle, nullptr);
  window->Free();

  // The Application frees a main window that cannot be created and runs nothing.
  Application app;
  app.Init("no entry");
  EXPECT_EQ(app.MainWindow, nullptr);
  app.Run();
  app.Done();
  // The global must not keep pointing at app, which ends with this test.
  TheApplication = nullptr;

  // Shows that the failed attempts left the allocator in a usable state.
  SetInstancePageFault(InstancePageFault::None);
  InstanceEntry entry = AllocateInstance(FakeObject(2));
  EXPECT_NE(entry, nullptr) << "pages come again once the system gives memory";
  Held.push_back(entry);
}

INSTANTIATE_TEST_SUITE_P(Faults, InstancePageFaultTest,
                         ::testing::Values(PageFaultRow{"Allocate", InstancePageFault::Allocate},
                                           PageFaultRow{"Protect", InstancePageFault::Protect}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
