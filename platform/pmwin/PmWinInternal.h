// Inside the window manager only: the system-wide window registry, the
// per-process and per-thread state, and the transport between queues.
#ifndef PMWININTERNAL_H
#define PMWININTERNAL_H

#include <pthread.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pmwin.h"
#include "pmwinlayer.h"

namespace pmwin {

// ---- The window registry (run/pmwin.registry, shared by every process) ----

constexpr uint32_t kFirstHandle = 0x80000000u;
constexpr uint32_t kFirstQueue = 0x00000100u;
constexpr int kSlots = 4096;  // live windows of the whole running system
constexpr int kClassMax = 64;
constexpr int kTextMax = 512;

struct WindowRecord {
  uint32_t hwnd;
  uint32_t alive;
  uint32_t pid;  // 0: the desktop and object windows, which belong to no process
  uint32_t tid;
  uint32_t hmq;
  uint32_t hab;
  uint32_t parent;
  uint32_t owner;
  uint32_t id;
  uint32_t style;
  char cls[kClassMax];
};

struct RegistryFile {
  char magic[16];
  pthread_mutex_t mutex;  // process-shared, robust
  uint32_t nextHandle;
  uint32_t nextQueue;
  uint32_t focus;
  uint32_t desktop;
  uint32_t object;
  WindowRecord rec[kSlots];
  char text[kSlots][kTextMax];
};

// The mapped registry of this process's running system (mapped on first use;
// the process then also holds its liveness lock).
RegistryFile& Reg();

// Holds the registry mutex; a holder that died leaves it usable.
class RegLock {
 public:
  RegLock();
  ~RegLock();
  RegLock(const RegLock&) = delete;
  RegLock& operator=(const RegLock&) = delete;
};

// True while the process holds its liveness lock (it has not ended).
bool ProcessAlive(uint32_t pid);

// HWND_DESKTOP and HWND_OBJECT to the registry's real handles; others unchanged.
HWND RealHandle(HWND hwnd);

// Under RegLock: the record of a live window whose process has not ended
// (a window of an ended process is marked dead on the way), else nullptr.
WindowRecord* LiveRecord(HWND hwnd);
inline char* RecordText(WindowRecord* r) { return Reg().text[r - Reg().rec]; }

// Under RegLock: a new record with a fresh handle (0 when the registry is full).
WindowRecord* NewRecord();

// Under RegLock: the live children of a window, in creation order.
std::vector<HWND> ChildrenOf(HWND parent);

// A copy of a live window's record taken under the lock; false when gone.
// checkProcess=false skips asking whether the owning process still lives.
bool Snapshot(HWND hwnd, WindowRecord& out, bool checkProcess = true);

// ---- Per-process state ----------------------------------------------------

struct ClassInfo {
  PFNWP proc;
  ULONG style;
  ULONG cbWindowData;
};

struct LocalWindow {
  HWND hwnd = 0;
  PFNWP proc = nullptr;
  HMQ hmq = 0;
  pid_t tid = 0;
  bool destroying = false;
  // The window words as the platform has them (cbWindowData bytes); a
  // pointer stored with WinSetWindowPtr is also kept whole beside its word,
  // since a host pointer does not fit in 32 bits.
  std::vector<uint8_t> words;
  std::map<LONG, PVOID> ptrs;
};

// One frame on a queue's socket; MPARAM values travel as 64-bit integers.
enum FrameKind : uint32_t { kPost = 1, kSend = 2, kReply = 3 };
struct Frame {
  uint32_t kind;
  uint32_t hwnd;
  uint32_t msg;
  uint32_t replyQueue;  // kSend: the sender's queue; 0 = the sender thread's reply socket
  uint64_t mp1;
  uint64_t mp2;
  uint64_t id;  // kSend/kReply: the send's number
  uint32_t pid;
  uint32_t tid;
};

struct Queue {
  HMQ hmq = 0;
  HAB hab = 0;
  pid_t tid = 0;
  int fd = -1;  // bound datagram socket run/pmq-<hmq>
  std::string path;
  std::deque<QMSG> posted;
  std::deque<Frame> sends;  // sends that arrived while a post waited for room
  std::vector<PFNHELPHOOK> helpHooks;  // newest first; guarded by Proc().mutex
};

struct ThreadState {
  pid_t tid = 0;
  HAB hab = 0;
  Queue* queue = nullptr;
  int replyFd = -1;  // for sends from a thread without a queue
  std::string replyPath;
  std::unordered_map<uint64_t, int> peers;  // connected sockets to other queues
  std::map<uint64_t, uint64_t> replies;        // answers that came before they were awaited
};

struct ProcessState {
  std::mutex mutex;
  std::map<std::string, ClassInfo> classes;
  std::unordered_map<HWND, LocalWindow> windows;
  std::map<HMQ, Queue*> queues;
  std::map<HAB, ERRORID> errors;
  uint32_t nextHab = 0x10000;
};

ProcessState& Proc();
ThreadState& Thread();  // created on first use, released when the thread ends
pid_t CurrentTid();
uint32_t Pid();

void SetError(ERRORID e);

// The window procedure of a window of this process (nullptr when it is not one).
PFNWP LocalProc(HWND hwnd, HMQ* hmq = nullptr);
// Calls a window procedure of this process; WM_HELP first raises the help
// hooks of the window's queue.
MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void RaiseHelpHooks(HWND hwnd, HMQ hmq, MPARAM mp1, MPARAM mp2);

// Forgets a dead window's local part (its words and procedure).
void DropLocalWindow(HWND hwnd);

// Destroys a queue of this process: socket closed, its windows dead.
void DestroyQueue(Queue* q);

std::string QueuePath(HMQ hmq);

// WinPostMsg; trace=false for the layer's own notices (they have no line).
bool PostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool trace);

// The message loop's idle point: when the queue holds nothing for the
// caller, a message the layer makes up (WM_TIMER ...) matching the filter;
// remove=false leaves it to be made again.
bool IdleMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove);

// ---- Input and timers in the message loop ------------------------------------

// Routes one input event waiting for this process (Input.cpp), when nothing
// posted is left for the caller: into the queue's list when it is for one of
// the queue's windows, else posted to the window's queue. Routing when the
// loop reads, not when the event came, lets a capture or focus set while
// handling one event decide where the next goes. True when one was routed.
bool RouteInput(Queue& q);
// WM_TIMER for the timer of this queue that fell due first, matching the
// filter (Timers.cpp); one step of IdleMessage. remove=false leaves the
// timer due.
bool TimerMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove);
int TimerWait(Queue& q, HWND filter, ULONG first, ULONG last);
// How long the loop may sleep before IdleMessage has something (the next
// timer); -1: until something arrives.
int IdleWait(Queue& q, HWND filter, ULONG first, ULONG last);

// WinDefWindowProc's share of input: WM_CHAR a window leaves goes to its
// owner, and a frame treats it as a dialog's keys; WM_MATCHMNEMONIC answers
// from the window text; WM_QUERYDLGCODE 0. True when `msg` is one of these.
bool DefInputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result);

// Whether a window and every parent up to the desktop are visible and
// enabled: only such a window gets input.
bool ReceivesInput(HWND hwnd);
// The top-level window (a child of the desktop or of the object window)
// that holds hwnd; 0 for none.
HWND TopLevelOf(HWND hwnd);
// The dialog manager's keys (Dialogs.cpp) for a dialog window or a frame
// acting as one: true when the key was used. `dialog`: a real dialog, where
// Esc without a cancel button still gives WM_COMMAND DID_CANCEL.
bool DialogChar(HWND dlg, MPARAM mp1, MPARAM mp2, bool dialog);

// Trace helpers shared by the module's files.
std::string HexField(const char* name, unsigned long long v);
std::string MsgFields(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pmwin

#endif
