// Per-object window procedure entries: one distinct callable address per live window object,
// valid as a window procedure and as a dialog procedure, that hands its object to
// InstanceWindowProc. Entries sit in pages of 454 that are written once and then made
// read+execute; the object cells beside them live in separate read-write memory.
#pragma once

#include "platform/Windows.h"

#if !defined(__x86_64__)
#error "The window procedure entries are machine code for x86-64 only."
#endif

class WindowObject;

// An entry is called as an ordinary window procedure.
using InstanceEntry = WNDPROC;

inline constexpr int InstanceEntriesPerPage = 454;
// Offset of entry k in its code page: InstanceEntryOffset + InstanceEntryStride * k.
inline constexpr int InstanceEntryOffset = 10;
inline constexpr int InstanceEntryStride = 9;

// The entry for object, or null when no page of entries could be had (the object then cannot
// be bound and its creation fails).
InstanceEntry AllocateInstance(WindowObject* object);
// Puts the entry back at the head of the free list (last released, first reused); null is
// ignored.
void ReleaseInstance(InstanceEntry entry);

// Where every entry ends up: cell is the address of the entry's object cell.
LRESULT InstanceWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
                           const void* cell);

// Global state of the entry pages: the first free entry (null when none is free) and the
// code page allocated most recently (null before the first).
InstanceEntry FreeInstanceList();
const void* InstancePageList();

// Test hook: while set, obtaining a new page of entries fails as it does when the system
// refuses the memory (AllocateInstance then answers null once the free list is empty).
enum class InstancePageFault { None, Allocate, Protect };
void SetInstancePageFault(InstancePageFault fault);
