// The per-process state of the bridge: the help instance record, the table
// of 100 instance slots, the help window that stands for an instance, and
// the search for the instance that serves a window.
#ifndef HELPINSTANCEUNIT_H
#define HELPINSTANCEUNIT_H

#include "SharedMemUnit.h"
#include "pmhelp.h"
#include "pmwin.h"

// An entry point as the platform's procedure address type.
template <typename F>
inline PFN AsPFN(F* fn) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}

constexpr int MaxHelpInstances = 100;
constexpr int MaxPendingMessages = 100;

// Window words of a help window: the record's address, then the marker by
// which the bridge knows its own windows.
constexpr LONG QWP_HELPINSTANCE = 0;
constexpr LONG QWL_HELPMARKER = sizeof(void*);
constexpr ULONG HelpWindowWordsSize = sizeof(void*) + 4;
constexpr ULONG HelpWindowMarker = 0x4856414Cu;
constexpr const char* HelpWindowClass = "Halvane";

struct PendingViewerMessage {
  ULONG Message;
  ULONG Param1;
  ULONG Param2;
};

struct HelpInstance {
  HWND HelpWindow;
  HAB AnchorBlock;
  HWND* AssociatedWindows;
  LONG AssociatedCount;
  LONG AssociatedCapacity;
  HWND ActiveWindow;
  char* HelpLibraryNames;
  char* HelpWindowTitle;
  BOOL ViewerStarted;
  HWND ViewerWindow;
  // When the viewer was last started (monotonic milliseconds): a viewer
  // that has not announced itself long after is started again.
  ULONG ViewerStartTime;
  PendingViewerMessage PendingMessages[MaxPendingMessages];
  LONG PendingCount;
  PHELPTABLE HelpTable;
  BOOL HelpTableFromResource;
  SubAllocatedSharedMemory SharedTextHeap;
  // The help hook this instance counts on, by the queue it was set for.
  BOOL HookSet;
  HMQ HookQueue;
};

// The instance table of this process.
extern HelpInstance* InstanceTable[MaxHelpInstances];
extern LONG InstanceCount;

HelpInstance* AllocateHelpInstance();
// Stores the record in the first empty slot; -1 when all are occupied.
int TakeInstanceSlot(HelpInstance* instance);
// Empties every slot that holds the record.
void EmptyInstanceSlots(HelpInstance* instance);
HelpInstance* FirstInstance();
HelpInstance* InstanceFromHandle(HWND hwnd);
// InstanceFromHandle for an entry point: logs a handle that is not valid.
HelpInstance* ValidInstance(HWND hwnd);
HelpInstance* GetAssociatedHelpInstance(HWND hwnd);
HelpInstance* QueryHelpInstance(HWND hwnd);
void AssociateWindow(HelpInstance* instance, HWND hwnd);
void DisassociateWindow(HelpInstance* instance, HWND hwnd);
bool IsWindowAssociated(const HelpInstance* instance, HWND hwnd);
HWND TopLevelWindow(HWND hwnd);
bool IsStandardWindowClass(HWND hwnd, USHORT classNumber);
void ReplaceString(char** field, const char* text);
HWND AppWindow(const HelpInstance* instance);

// The most windows the search for an instance visits; owners and parents
// that form a ring end the search there.
constexpr int MaxQuerySteps = 1000;

#endif
