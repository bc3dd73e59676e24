/*
 * Keeps this process's help instances in a fixed table of MaxHelpInstances slots and finds the
 * instance a window belongs to. Each instance owns a growable list of associated windows;
 * QueryHelpInstance climbs from a window through its parents, switching to owners when that chain
 * ends, and at each window asks whether it, or a frame's client, is in some instance's list. Every
 * upward walk is bounded by MaxQuerySteps so a ring of parents or owners cannot loop forever.
 * Small string, class-name and window helpers used by the hook code sit alongside.
 */
#include "HelpInstanceUnit.h"

#include <cstdlib>
#include <cstring>

#include "HelpLogUnit.h"

// A null slot is free; InstanceCount counts the filled ones.
HelpInstance* InstanceTable[MaxHelpInstances];
LONG InstanceCount = 0;

HelpInstance* AllocateHelpInstance() {
  // calloc zeroes the instance, so every count, pointer and flag starts at zero or null.
  return static_cast<HelpInstance*>(std::calloc(1, sizeof(HelpInstance)));
}

// Takes the first free slot; returns -1 when all MaxHelpInstances are taken.
int TakeInstanceSlot(HelpInstance* instance) {
  for (int slot = 0; slot < MaxHelpInstances; ++slot) {
    if (!InstanceTable[slot]) {
      InstanceTable[slot] = instance;
      ++InstanceCount;
      return slot;
    }
  }
  return -1;
}

// Clears every slot holding the instance, lowering the count once per slot.
void EmptyInstanceSlots(HelpInstance* instance) {
  for (auto& slot : InstanceTable) {
    if (slot == instance) {
      slot = nullptr;
      --InstanceCount;
    }
  }
}

HelpInstance* FirstInstance() {
  for (auto* slot : InstanceTable)
    if (slot) return slot;
  return nullptr;
}

HelpInstance* InstanceFromHandle(HWND hwnd) {
  // The marker is checked before the window pointer is trusted, so a non-help window yields null.
  if (!hwnd || WinQueryWindowULong(hwnd, QWL_HELPMARKER) != HelpWindowMarker) return nullptr;
  return static_cast<HelpInstance*>(WinQueryWindowPtr(hwnd, QWP_HELPINSTANCE));
}

HelpInstance* ValidInstance(HWND hwnd) {
  HelpInstance* instance = InstanceFromHandle(hwnd);
  if (!instance) WriteLogLine("  Not a valid help manager window");
  return instance;
}

// Slot order decides when several instances list the same window: the lowest slot wins.
HelpInstance* GetAssociatedHelpInstance(HWND hwnd) {
  WriteLogLine("  GetAssociatedHelpInstance");
  for (int slot = 0; slot < MaxHelpInstances; ++slot) {
    HelpInstance* instance = InstanceTable[slot];
    if (!instance) continue;
    WriteLogLine("    Instance %d: %8lx", slot, LogAddr(instance));
    if (IsWindowAssociated(instance, hwnd)) {
      WriteLogLine("      Found associated window");
      return instance;
    }
  }
  return nullptr;
}

HelpInstance* QueryHelpInstance(HWND hwnd) {
  WriteLogLine("QueryHelpInstance");
  HWND desktop = WinQueryDesktopWindow(WinQueryAnchorBlock(hwnd), 0);
  LONG relation = QW_PARENT;
  for (int step = 0; step < MaxQuerySteps; ++step) {
    WriteLogLine("  hwnd: %8x", hwnd);
    if (HelpInstance* found = GetAssociatedHelpInstance(hwnd)) {
      WriteLogLine("  Found help instance: %8lx", LogAddr(found));
      return found;
    }
    WriteLogLine("    Check if frame");
    // For a frame (standard class 1), its client is checked too, so an associated client is found
    // from its frame.
    if (IsStandardWindowClass(hwnd, 1)) {
      WriteLogLine("      This is a frame window");
      HWND client = WinWindowFromID(hwnd, FID_CLIENT);
      if (client) {
        WriteLogLine("      Got client window: %8x", client);
        if (HelpInstance* found = GetAssociatedHelpInstance(client)) {
          WriteLogLine("        Found help instance: %8lx", LogAddr(found));
          return found;
        }
      } else {
        WriteLogLine("      No client window found");
      }
    }
    WriteLogLine("  No help instance");
    HWND next = WinQueryWindow(hwnd, relation);
    // When the current chain ends at null or the desktop, the other relation is tried from the
    // same window, e.g. a dialog whose parent is the desktop is followed to its owner; if both
    // end, the search fails.
    if (!next || next == desktop) {
      if (relation == QW_PARENT) {
        relation = QW_OWNER;
        WriteLogLine("  Search by owner");
      } else {
        relation = QW_PARENT;
        WriteLogLine("  Search by parent");
      }
      next = WinQueryWindow(hwnd, relation);
      if (!next || next == desktop) {
        WriteLogLine("  No help instance found");
        return nullptr;
      }
    }
    hwnd = next;
  }
  WriteLogLine("  Search stopped after %d windows: owners or parents form a ring", MaxQuerySteps);
  return nullptr;
}

void AssociateWindow(HelpInstance* instance, HWND hwnd) {
  WriteLogLine("AssociateWindow: %8x with instance %8lx", hwnd, LogAddr(instance));
  if (IsWindowAssociated(instance, hwnd)) {
    WriteLogLine("Already associated");
    return;
  }
  if (instance->AssociatedCount == 0) WriteLogLine("  First window being associated");
  // Capacity doubles when full, from 0 to 4, then 8, 16 and so on.
  if (instance->AssociatedCount == instance->AssociatedCapacity) {
    LONG capacity = instance->AssociatedCapacity == 0 ? 4 : instance->AssociatedCapacity * 2;
    WriteLogLine("AssociateWIndow: allocating list space to %d", capacity);
    auto* grown = static_cast<HWND*>(
        std::realloc(instance->AssociatedWindows, sizeof(HWND) * static_cast<size_t>(capacity)));
    // On failure the old list stays intact and the window is not added.
    if (!grown) {
      WriteLogLine("  No memory for the window list");
      return;
    }
    instance->AssociatedWindows = grown;
    instance->AssociatedCapacity = capacity;
  }
  instance->AssociatedWindows[instance->AssociatedCount++] = hwnd;
  WriteLogLine("AssociateWindow: Now have %d windows associated", instance->AssociatedCount);
}

// Removes every copy of the window, keeping the others in order; the capacity is not reduced.
void DisassociateWindow(HelpInstance* instance, HWND hwnd) {
  LONG kept = 0;
  for (LONG i = 0; i < instance->AssociatedCount; ++i)
    if (instance->AssociatedWindows[i] != hwnd) instance->AssociatedWindows[kept++] = instance->AssociatedWindows[i];
  instance->AssociatedCount = kept;
}

bool IsWindowAssociated(const HelpInstance* instance, HWND hwnd) {
  for (LONG i = 0; i < instance->AssociatedCount; ++i)
    if (instance->AssociatedWindows[i] == hwnd) return true;
  return false;
}

// Returns the ancestor just below the desktop, or the window itself when it already is one.
HWND TopLevelWindow(HWND hwnd) {
  HWND desktop = WinQueryDesktopWindow(WinQueryAnchorBlock(hwnd), 0);
  for (int step = 0; step < MaxQuerySteps; ++step) {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (!parent || parent == desktop) break;
    hwnd = parent;
  }
  return hwnd;
}

bool IsStandardWindowClass(HWND hwnd, USHORT classNumber) {
  WriteLogLine("IsStandardWindowClass");
  char name[257] = {};
  if (WinQueryClassName(hwnd, sizeof name, name) <= 0) return false;
  WriteLogLine("  Valid window");
  if (name[0] != '#') return false;
  WriteLogLine("  Is standard class");
  // Reads the digits after '#': "#1" gives 1; no digits give 0.
  USHORT number = static_cast<USHORT>(std::strtoul(name + 1, nullptr, 10));
  WriteLogLine("  usClass: %hu", number);
  WriteLogLine("  Match class: %hu", classNumber);
  return number == classNumber;
}

// A null text, or a failed malloc, leaves the field null after freeing the old string.
void ReplaceString(char** field, const char* text) {
  std::free(*field);
  *field = nullptr;
  if (text) {
    size_t n = std::strlen(text) + 1;
    *field = static_cast<char*>(std::malloc(n));
    if (*field) std::memcpy(*field, text, n);
  }
}

// The active window comes first, then the first associated one, else 0.
HWND AppWindow(const HelpInstance* instance) {
  if (instance->ActiveWindow) return instance->ActiveWindow;
  if (instance->AssociatedCount > 0) return instance->AssociatedWindows[0];
  return 0;
}
