// Inside the window manager only: the system-wide window registry, the
// per-process and per-thread state, and the transport between queues.
#ifndef PMWININTERNAL_H
#define PMWININTERNAL_H

#include <sys/types.h>

#include <cstdint>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pmwin.h"
#include "pmwinlayer.h"
#include "QueuePort.h"
#include "Region.h"
#include "Registry.h"

namespace pmwin {

// The registry's handle range, as the transport needs it.
using reg::kFirstHandle;
using reg::kFirstQueue;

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
  ULONG classStyle = 0;
  // The part that needs painting, in window coordinates (Paint.cpp).
  Region update;
  // The window words as the platform has them (cbWindowData bytes); a
  // pointer stored with WinSetWindowPtr is also kept whole beside its word,
  // since a host pointer does not fit in 32 bits.
  std::vector<uint8_t> words;
  std::map<LONG, PVOID> ptrs;
  // Presentation parameters by id (PresParams.cpp).
  std::map<ULONG, std::vector<uint8_t>> presParams;
  // WinEnableWindowUpdate(FALSE): nothing of the window is drawn.
  bool updateOff = false;
};

// Hook types are the platform's numbers HK_SENDMSG (0) ... HK_HELP (5).
constexpr int kHookTypes = HK_HELP + 1;

// The answer to a send: the procedure's result and the bytes of a
// structure that it may have changed.
struct Reply {
  uint64_t result = 0;
  std::string data;
};

struct Queue {
  HMQ hmq = 0;
  HAB hab = 0;
  pid_t tid = 0;
  uint32_t size = 0;      // the most posted messages it holds
  Port* port = nullptr;   // run/pmq-<hmq>
  std::deque<QMSG> posted;
  std::deque<std::pair<Frame, std::string>> sends;  // sends taken in while a post waited for room
  // The hooks of this queue by type (HK_SENDMSG ... HK_HELP), newest first;
  // guarded by Proc().mutex.
  std::array<std::vector<PFN>, kHookTypes> hooks;
};

struct ThreadState {
  pid_t tid = 0;
  HAB hab = 0;
  Queue* queue = nullptr;
  Port* replyPort = nullptr;  // for sends from a thread without a queue
  std::unordered_map<uint64_t, Port*> peers;  // ports of other queues, mapped
  std::map<uint64_t, Reply> replies;           // answers that came before they were awaited
};

struct ProcessState {
  std::mutex mutex;
  std::map<std::string, ClassInfo> classes;
  std::unordered_map<HWND, LocalWindow> windows;
  std::map<HMQ, Queue*> queues;
  std::mutex errorMutex;  // apart, so an error can be set anywhere
  std::map<HAB, ERRORID> errors;
  uint32_t nextHab = 0x10000;
};

ProcessState& Proc();
ThreadState& Thread();  // created on first use, released when the thread ends
pid_t CurrentTid();
uint32_t Pid();

// The one way the layer records an error for WinGetLastError of the calling
// thread's anchor block (callable with any lock held).
void SetError(ERRORID e);

// With Proc().mutex held: the local record of a window of this process, or
// nullptr with PMERR_INVALID_HWND.
LocalWindow* OwnWindow(HWND hwnd);

// The window procedure of a window of this process (nullptr when it is not one).
PFNWP LocalProc(HWND hwnd, HMQ* hmq = nullptr);
// Calls a window procedure of this process. `how` is what CurrentDelivery
// reports meanwhile.
MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2,
                       pmwinlayer::Delivery how = pmwinlayer::Delivery::kSent);

// Hooks, raised by the message loop and the calls of the layer:
// help hooks of the queue of the window a help request reached, newest
// first until one answers TRUE;
void RaiseHelpHooks(HWND hwnd, HMQ hmq, ULONG mode, ULONG topic, ULONG subtopic);
// input hooks of the calling thread's queue for a message taken from it;
// TRUE from one of them swallows the message;
bool RaiseInputHooks(PQMSG qmsg, ULONG fs);
// message filter hooks of the calling thread's queue inside a modal loop
// (msgf says which loop); TRUE swallows the message;
bool RaiseMsgFilterHooks(PQMSG qmsg, ULONG msgf);
// send hooks of the calling thread's queue before a message is sent.
void RaiseSendHooks(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool interTask);

// The message loop's idle point: when the queue holds nothing for the
// caller, a message the layer makes up (WM_PAINT for a window with an update
// region ...) matching the filter; remove=false leaves it to be made again.
bool IdleMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove);

// Tells a window of this process: called at once on the window's own
// thread, posted from any other (so that no change waits for a queue that
// is not being read); a window of another process gets a post.
void Notify(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Geometry (Geometry.cpp): a window's origin in desktop coordinates; the
// rectangle of a window in its own coordinates (the screen for the desktop).
bool DesktopOrigin(HWND hwnd, POINTL& out);
// Makes a top-level window (or the top-level ancestor of a window) the
// active one, with WM_ACTIVATE to both windows concerned. `again`: also
// when it is active already, it comes to the front once more, and its
// loop wakes to show that on the screen.
bool Activate(HWND hwnd, bool again = false);

// Painting (Paint.cpp): what a change of geometry or visibility leaves to
// be painted. `before` and `after` are the window's records around it.
void Repaint(const reg::Window& before, const reg::Window& after, bool visibleBefore, bool visibleAfter);
void DropPaintState(HWND hwnd);
// WM_PAINT for the first window of the queue (parents first) that needs
// painting and matches the filter.
bool PaintMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last);
Region UpdateRegionOf(HWND hwnd);
// The visible part of a window (its own coordinates), without its children
// when clipChildren and it has WS_CLIPCHILDREN.
Region VisibleRegionOf(HWND hwnd, bool clipChildren);

// The part of a child that covers what lies beneath it and takes the
// pointer, in its parent's coordinates (Geometry.cpp): its rectangle, but
// for a drop-down combo box whose list is closed only the field at its top,
// so that the controls in its list's area show and take clicks.
RECTL CoverOf(const reg::Window& w);
// The same from what the registry read with the window (reg::Stack).
RECTL CoverOf(const reg::Stacked& s);

// Frame metrics (also answered by WinQuerySysValue).
constexpr LONG kSizeBorder = 4;
constexpr LONG kDlgBorder = 3;
constexpr LONG kThinBorder = 1;
constexpr LONG kTitleBarHeight = 20;  // also the width of the title row's buttons

// Backing surfaces (PaintPS.cpp) of top-level windows of this process.
bool WindowSurface(HWND top, struct _GPISURFACE* out);
void DropSurface(HWND hwnd);
// Hands `use` the surface of a top-level window of this process with the
// part drawn since the last call (whole: all of it), and forgets that part;
// false, without a call, when nothing was drawn.
bool TakeDrawn(HWND top, bool whole, const std::function<void(const struct _GPISURFACE&, const RECTL&)>& use);

// The display (DisplaySync.cpp): with DISPLAY set, shows this queue's
// top-level windows as they are now on the server, presents what was drawn
// and applies what the server asked for; called at the loop's idle point
// once nothing is left to paint.
void SyncDisplay(Queue& q);
// A paint made at once (WinUpdateWindow) outside the loop: what it drew in
// a top-level window of this process that the server already shows goes to
// the server now, not at the next idle point, which a long task may not
// reach for a while.
void PresentDrawn(HWND top);
// Whether windows of this process show on a display (loading it when
// DISPLAY is set): message boxes then ask the person.
bool DisplayPresent();
// A top-level window of this process was shown: without a display, the
// next idle point says once that windows are drawn in memory only.
void TopLevelShown();

// The frame class (Frame.cpp) and its controls.
MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY FrameButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// WinBeginPaint of a window that is then filled whole with a system colour
// (its rectangle in `whole`); 0 when there is nothing to paint.
HPS BeginFilledPaint(HWND hwnd, LONG sysColor, RECTL& whole);
// The FCF_* flags a frame of this process was made with; 0 for another window.
ULONG FrameFlags(HWND frame);
// The frame's system menu (SysMenu.cpp): the open menu's window procedure
// (FID_MENU of the frame), SC_SYSMENU opening or closing it, and the
// system command a key gives the frame (Alt+F4 SC_CLOSE, Alt+Space and
// Shift+Esc SC_SYSMENU), 0 for other keys.
MRESULT SysMenuProc(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2);
void SysMenuCommand(HWND frame);
USHORT FrameSysKey(HWND frame, USHORT fs, USHORT vk);
// True when a frame of this process that was never placed is being shown
// (it is then centred); a move places it.
bool FrameWantsCentring(HWND frame, ULONG fl, bool showing);

// WinSetFocus; trace=false when the layer itself moves the focus (a frame
// activated gives it to its client): only a program's call has a line.
bool ChangeFocus(HWND hwnd, bool trace);
// A window hidden or disabled while it or a window inside it holds the
// focus gives the focus up, as the platform does: to its frame, else to the
// frame's owner, else to nobody (no trace line: the program did not ask).
void FocusLeaves(HWND hwnd);
// Whether hwnd is ancestor or lies inside it.
bool Within(HWND hwnd, HWND ancestor);

// Forgets a dead window's local part (its words and procedure).
void DropLocalWindow(HWND hwnd);

// Destroys a queue of this process: port closed, its windows dead.
void DestroyQueue(Queue* q);

std::string QueuePath(HMQ hmq);


// WinPostMsg; trace=false for the layer's own notices (they have no line).
bool PostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool trace);

// ---- Input and timers in the message loop ------------------------------------

// Routes the input events waiting for this process (Input.cpp) when nothing
// posted is left for the caller (WinGetMsg, WinPeekMsg), until one is queued
// for one of this queue's windows (true) or none is left (false); an event
// for a window of another queue is posted there, one for no window is dropped. Routing
// when the loop reads, not when the event came, lets a capture or focus set
// while handling one event decide where the next goes.
bool RouteInput(Queue& q);
// The pointer went off every window of the process (a display saw it leave
// them) to this screen point: routed in turn with the other input, it moves
// the pointer's position and goes to no window.
void PointerAway(LONG x, LONG y);
// WM_TIMER for the timer of this queue that fell due first, matching the
// filter (Timers.cpp); one step of IdleMessage. remove=false leaves the
// timer due.
bool TimerMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove);
// The ms until that timer falls due (0: due), -1 for no timer.
int TimerWait(Queue& q, HWND filter, ULONG first, ULONG last);
// How long the loop may sleep before IdleMessage has something (the next
// timer); -1: until something arrives.
int IdleWait(Queue& q, HWND filter, ULONG first, ULONG last);
// The input script (InputScript.cpp): plays the next step when its target
// is there (true when it acted); how long the loop may sleep before the
// script wants to look again (-1: no script left).
bool PlayScript(Queue& q);
int ScriptWait();

// WinDefWindowProc's share of input: WM_CHAR a window leaves goes to its
// owner, and a frame treats it as a dialog's keys; WM_QUERYDLGCODE is 0.
// True when `msg` is one of these.
bool DefInputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result);

// Whether a window and every parent up to the desktop are visible and
// enabled: only such a window gets input.
bool ReceivesInput(HWND hwnd);
// The top-level window (a child of the desktop or of the object window)
// that holds hwnd; 0 for none.
HWND TopLevelOf(HWND hwnd);
// The help request (HelpRequest.cpp). HelpKey: F1 that reached the end of
// its climb (a frame, a dialog, a top-level window) is sent to the focus
// window, else the active one, as WM_HELP; true when the key was F1 pressed
// alone while nothing holds the pointer. DefHelp: WinDefWindowProc's
// WM_HELP, which climbs owners (else parents) to a frame or the top-level
// window, where the help hooks are raised.
bool HelpKey(MPARAM mp1, MPARAM mp2);
MRESULT DefHelp(HWND hwnd, MPARAM mp1, MPARAM mp2);
// The dialog manager's keys (Dialogs.cpp) for a dialog window or a frame
// acting as one: true when the key was used. `dialog`: a real dialog, where
// Esc without a cancel button still gives WM_COMMAND DID_CANCEL.
bool DialogChar(HWND dlg, MPARAM mp1, MPARAM mp2, bool dialog);
// Whether a window can take the focus: it receives input and is no static
// (a label, a separator, a picture, a group box answer DLGC_STATIC).
bool TakesFocus(HWND hwnd);
// Where the focus goes in a dialog or frame that is shown or has lost its
// focus window: the first tab stop (a radio group's checked button), else
// the default push button; 0 when none can take it.
HWND FirstFocus(HWND dlg);
// The control a static names (the first item after it that is no static),
// when that one can take the focus; else 0.
HWND NamedControl(HWND hwndStatic);

// A trace line for a change a person would see on a window of this process
// (VisibleTrace.cpp): `call hwnd= id= class= text=` and the fields, written
// when the window is on screen (showing: when its parent is, for a window
// being shown or hidden).
void TraceVisibleChange(const char* call, HWND hwnd, const std::string& fields, bool showing = false);

// Trace helpers shared by the module's files.
std::string HexField(const char* name, unsigned long long v);
std::string MsgFields(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pmwin

#endif
