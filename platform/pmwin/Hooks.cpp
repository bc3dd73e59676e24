// Hooks of a queue, indexed by type: send (HK_SENDMSG), input (HK_INPUT),
// message filter (HK_MSGFILTER) and help (HK_HELP). Each is raised on the
// queue's own thread: help when a help request reaches one of its frames
// (HelpRequest.cpp), input when
// the message loop takes a message, send before a send, message filter from
// modal loops.
#include <algorithm>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

bool KnownHook(LONG type) {
  return type == HK_SENDMSG || type == HK_INPUT || type == HK_MSGFILTER || type == HK_HELP;
}

// Called with Proc().mutex held.
Queue* HookQueue(HMQ hmq) {
  if (hmq == HMQ_CURRENT) return Thread().queue;
  auto it = Proc().queues.find(hmq);
  return it == Proc().queues.end() ? nullptr : it->second;
}

// A copy of one type of hooks of a queue (hooks may be set or released by
// the hooks themselves while they run).
std::vector<PFN> HooksOf(HMQ hmq, LONG type, HAB* hab) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  Queue* q = HookQueue(hmq);
  if (!q) return {};
  if (hab) *hab = q->hab;
  return q->hooks[type];
}

// Hooks arrive as the platform's generic procedure address.
template <typename T>
T As(PFN pfn) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(pfn));
}

// Calls the calling thread's hooks of a type with a message until one
// answers TRUE.
template <typename Hook>
bool RaiseMessageHooks(LONG type, PQMSG qmsg, ULONG extra) {
  Queue* q = Thread().queue;
  if (!q) return false;
  HAB hab = 0;
  for (PFN h : HooksOf(q->hmq, type, &hab))
    if (As<Hook>(h)(hab, qmsg, extra)) return true;
  return false;
}

}  // namespace

void RaiseHelpHooks(HWND hwnd, HMQ hmq, ULONG mode, ULONG topic, ULONG subtopic) {
  HAB hab = 0;
  std::vector<PFN> hooks = HooksOf(hmq, HK_HELP, &hab);
  int calls = 0;
  BOOL answer = FALSE;
  for (PFN hook : hooks) {
    ++calls;
    if (As<PFNHELPHOOK>(hook)(hab, mode, topic, subtopic, nullptr)) {
      answer = TRUE;
      break;
    }
  }
  if (os2layer::TraceOn())
    os2layer::Trace("HelpHook", HexField("hwnd", hwnd) + " " + HexField("mode", mode) + " " +
                                    os2layer::TraceNum("topic", topic) + " " +
                                    os2layer::TraceNum("subtopic", subtopic) + " " +
                                    os2layer::TraceNum("hooks", calls) + " " +
                                    os2layer::TraceNum("answer", answer));
}

bool RaiseInputHooks(PQMSG qmsg, ULONG fs) { return RaiseMessageHooks<PFNINPUTHOOK>(HK_INPUT, qmsg, fs); }

bool RaiseMsgFilterHooks(PQMSG qmsg, ULONG msgf) {
  return RaiseMessageHooks<PFNMSGFILTERHOOK>(HK_MSGFILTER, qmsg, msgf);
}

void RaiseSendHooks(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool interTask) {
  Queue* q = Thread().queue;
  if (!q) return;
  HAB hab = 0;
  std::vector<PFN> hooks = HooksOf(q->hmq, HK_SENDMSG, &hab);
  if (hooks.empty()) return;
  SMHSTRUCT s{mp2, mp1, msg, hwnd, 0};
  for (PFN h : hooks) As<PFNSENDMSGHOOK>(h)(hab, &s, interTask ? TRUE : FALSE);
}

}  // namespace pmwin

using namespace pmwin;

BOOL APIENTRY WinSetHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
  if (!KnownHook(iHook) || !pfnHook) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(Proc().mutex);
  Queue* q = HookQueue(hmq);
  if (!q) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  auto& list = q->hooks[iHook];
  list.insert(list.begin(), pfnHook);
  return TRUE;
}

BOOL APIENTRY WinReleaseHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  Queue* q = KnownHook(iHook) ? HookQueue(hmq) : nullptr;
  if (q) {
    auto& list = q->hooks[iHook];
    auto it = std::find(list.begin(), list.end(), pfnHook);
    if (it != list.end()) {
      list.erase(it);
      return TRUE;
    }
  }
  SetError(PMERR_HOOK_NOT_SET);
  return FALSE;
}
