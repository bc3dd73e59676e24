// Hooks: the help hook (HK_HELP) of a queue, raised on the queue's thread
// when one of its windows gets WM_HELP.
#include <algorithm>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

// Hooks arrive as the platform's generic procedure address.
PFNHELPHOOK AsHelpHook(PFN pfn) {
  return reinterpret_cast<PFNHELPHOOK>(reinterpret_cast<void (*)()>(pfn));
}

// Called with Proc().mutex held.
Queue* HookQueue(HMQ hmq) {
  if (hmq == HMQ_CURRENT) return Thread().queue;
  auto it = Proc().queues.find(hmq);
  return it == Proc().queues.end() ? nullptr : it->second;
}

}  // namespace

void RaiseHelpHooks(HWND hwnd, HMQ hmq, MPARAM mp1, MPARAM mp2) {
  std::vector<PFNHELPHOOK> hooks;
  HAB hab = 0;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    Queue* q = HookQueue(hmq);
    if (q) {
      hooks = q->helpHooks;
      hab = q->hab;
    }
  }
  ULONG topic = SHORT1FROMMP(mp1);
  ULONG subtopic = SHORT2FROMMP(mp1);
  ULONG mode = LONGFROMMP(mp2);
  int calls = 0;
  BOOL answer = FALSE;
  for (PFNHELPHOOK hook : hooks) {
    ++calls;
    if (hook(hab, mode, topic, subtopic, nullptr)) {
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

}  // namespace pmwin

using namespace pmwin;

BOOL APIENTRY WinSetHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
  if (iHook != HK_HELP || !pfnHook) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  std::unique_lock<std::mutex> g(Proc().mutex);
  Queue* q = HookQueue(hmq);
  if (!q) {
    g.unlock();
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  q->helpHooks.insert(q->helpHooks.begin(), AsHelpHook(pfnHook));
  return TRUE;
}

BOOL APIENTRY WinReleaseHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE) {
  std::unique_lock<std::mutex> g(Proc().mutex);
  Queue* q = iHook == HK_HELP ? HookQueue(hmq) : nullptr;
  auto hook = AsHelpHook(pfnHook);
  auto it = q ? std::find(q->helpHooks.begin(), q->helpHooks.end(), hook) : decltype(q->helpHooks.end()){};
  if (!q || it == q->helpHooks.end()) {
    g.unlock();
    SetError(PMERR_HOOK_NOT_SET);
    return FALSE;
  }
  q->helpHooks.erase(it);
  return TRUE;
}
