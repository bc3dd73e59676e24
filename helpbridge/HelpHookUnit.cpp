/*
 * Receives help requests by two paths, the HK_HELP hook served by HelpHook and the help manager
 * window procedure, finds the HelpInstance each belongs to, and turns it into viewer messages
 * posted with PostViewerMessage, starting the viewer first where a panel is shown. Text arguments
 * travel as blocks allocated in the instance's shared text heap, passed by address in the message.
 * HookRecords lets several instances on one message queue share one installed hook: SetHelpHook
 * counts users per queue and ReleaseHelpHook removes the hook only when that count drops to zero.
 */
#include "HelpHookUnit.h"

#include <cstring>

#include "HelpLogUnit.h"
#include "HelpTableUnit.h"
#include "ViewerMessages.h"
#include "ViewerUnit.h"

namespace {

// One record per queue that has the hook installed; Users of 0 marks a free record, whatever Queue
// still holds.
struct HookRecord {
  HMQ Queue;
  LONG Users;
};
HookRecord HookRecords[MaxHelpInstances];

// Only records with Users above 0 match, so a freed record with a stale Queue is never returned.
HookRecord* FindHookRecord(HMQ queue) {
  for (auto& r : HookRecords)
    if (r.Users > 0 && r.Queue == queue) return &r;
  return nullptr;
}

// The instance a request belongs to, else the first one (logged).
HelpInstance* InstanceOrFirst(HelpInstance* instance, const char* missingLine, const char* pickLine) {
  if (instance) return instance;
  WriteLogLine("%s", missingLine);
  WriteLogLine("%s", pickLine);
  // May still be null when no instance exists, so every caller checks the result.
  instance = FirstInstance();
  if (!instance) WriteLogLine("    No instances present");
  return instance;
}

USHORT FocusFrameId() {
  // The ID of the top-level frame holding the focus window, not of the focus window itself.
  return WinQueryWindowUShort(TopLevelWindow(WinQueryFocus(HWND_DESKTOP)), QWS_ID);
}

// Posts a text block request, or drops it with a log line when the shared
// text heap has no room.
void PostTextRequest(HelpInstance* instance, ULONG message, const char* text) {
  // AllocateTextBlock returns null when the heap is full; on success the block is not freed here
  // but handed over with the message.
  char* block = AllocateTextBlock(&instance->SharedTextHeap, text);
  if (block) PostViewerMessage(instance, message, static_cast<ULONG>(reinterpret_cast<uintptr_t>(block)), 0);
}

void DisplayPanel(HelpInstance* instance, USHORT panel) {
  EnsureViewerStarted(instance);
  PostViewerMessage(instance, VM_DISPLAY_PANEL, panel, 0);
}

void DisplayHelp(HelpInstance* instance, MPARAM mp1, MPARAM mp2) {
  // mp2 tells how to read mp1: HM_PANELNAME makes it a pointer to a panel name, HM_RESOURCEID a
  // panel number.
  if (LONGFROMMP(mp2) == HM_PANELNAME) {
    const char* name = LogText(static_cast<const char*>(PVOIDFROMMP(mp1)));
    WriteLogLine("  Panel Name: %s", name);
    EnsureViewerStarted(instance);
    PostTextRequest(instance, VM_DISPLAY_PANEL_NAME, name);
  } else if (LONGFROMMP(mp2) == HM_RESOURCEID) {
    uintptr_t value = reinterpret_cast<uintptr_t>(mp1);
    // A value up to 0xFFFF is the panel number itself; a larger one is read as a pointer to a
    // USHORT. For example mp1 = 0x42 gives panel 66.
    USHORT panel = value <= 0xFFFF ? static_cast<USHORT>(value) : *static_cast<const USHORT*>(PVOIDFROMMP(mp1));
    WriteLogLine("  Resource ID: %hu", panel);
    // Panel 0 starts help on help through the anchor block instead of posting to the viewer.
    if (panel == 0) {
      WriteLogLine("    ID is 0: Help on Help/Using Help");
      LaunchHelpOnHelp(instance->AnchorBlock);
    } else {
      DisplayPanel(instance, panel);
    }
  }
}

void ExtendedHelp(HelpInstance* instance) {
  EnsureViewerStarted(instance);
  USHORT windowId = FocusFrameId();
  WriteLogLine("  Window ID: %hu", windowId);
  USHORT extPanel = 0;
  PHELPSUBTABLE subtable = nullptr;
  // The loaded-table count is passed only for a table taken from a resource; otherwise the lookup
  // gets 0.
  ULONG count = instance->HelpTableFromResource ? LoadedTableCount(instance->HelpTable) : 0;
  // The viewer was already started above, so it runs even when no entry matches.
  if (instance->HelpTable && FindIDInHelpTable(windowId, instance->HelpTable, &extPanel, &subtable, count))
    PostViewerMessage(instance, VM_DISPLAY_PANEL, extPanel, 0);
  else
    WriteLogLine("  No helptable entry found");
}

void KeysHelp(HelpInstance* instance, HWND appWindow) {
  if (!appWindow) {
    WriteLogLine("  No app windows; can't ask for keys help topic");
    return;
  }
  // The application names its keys help panel in the reply; 0 means none, and nothing is shown.
  USHORT panel = SHORT1FROMMR(WinSendMsg(appWindow, HM_QUERY_KEYS_HELP, MPVOID, MPVOID));
  WriteLogLine("  Keys help topic: %d", panel);
  if (panel) DisplayPanel(instance, panel);
}

void SetActiveWindow(HelpInstance* instance, HWND window) {
  WriteLogLine("  New active window: %8x", window);
  // Zero-filled and one byte longer than a 256-character title, so it is terminated even if the
  // query writes nothing.
  char title[257] = {};
  WinQueryWindowText(window, sizeof title, title);
  WriteLogLine("  Window Title: %s", title);
  WriteLogLine("  OK");
  // Overrides the focus frame's ID in window-mode help and is AppWindow's first choice.
  instance->ActiveWindow = window;
}

void SetTitle(HelpInstance* instance, const char* title) {
  WriteLogLine("  Title: %s", LogText(title));
  // The title is kept even before the viewer runs; it is posted only to a running viewer.
  ReplaceString(&instance->HelpWindowTitle, title);
  if (instance->ViewerStarted) PostTextRequest(instance, VM_SET_TITLE, title);
}

void SetLibraryNames(HelpInstance* instance, const char* names) {
  WriteLogLine("  Filename(s): %s", LogText(names));
  ReplaceString(&instance->HelpLibraryNames, names);
  if (!instance->ViewerStarted) return;
  // Sized from the length of LogText(names) plus one terminator, and filled by ConvertFileNames.
  std::string list(std::strlen(LogText(names)) + 1, '\0');
  ConvertFileNames(names, list.data());
  PostTextRequest(instance, VM_SET_HELP_FILES, list.c_str());
}

MRESULT Query(HelpInstance* instance, MPARAM mp1, MPARAM mp2) {
  WriteLogLine("  HM_QUERY");
  WriteLogLine("    SelectionID: %d", SHORT1FROMMP(mp1));
  WriteLogLine("    MessageID: %d", SHORT2FROMMP(mp1));
  WriteLogLine("    Param: %08X", LONGFROMMP(mp2));
  // Only MessageID 1 is answered, with the help window handle; every other ID returns 0.
  if (SHORT2FROMMP(mp1) == 1) return MRFROMLONG(instance->HelpWindow);
  WriteLogLine("    This MessageID not supported");
  return MRFROMLONG(0);
}

}  // namespace

bool SetHelpHook(HelpInstance* instance) {
  // The queue owning the help window is the key shared by all instances on that queue.
  HMQ queue = WinQueryWindowULong(instance->HelpWindow, QWL_HMQ);
  if (HookRecord* r = FindHookRecord(queue)) {
    ++r->Users;
  } else {
    // Installed on the calling thread's queue; on failure the instance is left with HookSet
    // unchanged.
    if (!WinSetHook(instance->AnchorBlock, HMQ_CURRENT, HK_HELP, AsPFN(HelpHook), 0))
      return false;
    for (auto& r : HookRecords) {
      if (r.Users == 0) {
        r = {queue, 1};
        break;
      }
    }
  }
  // ReleaseHelpHook undoes exactly what is recorded here; clearing HookSet there makes a second
  // release a no-op.
  instance->HookSet = TRUE;
  instance->HookQueue = queue;
  return true;
}

void ReleaseHelpHook(HelpInstance* instance) {
  if (!instance->HookSet) return;
  instance->HookSet = FALSE;
  HMQ queue = instance->HookQueue;
  HookRecord* r = FindHookRecord(queue);
  // The hook goes only with its last user, or stays when no record is found for the queue.
  if (!r || --r->Users > 0) return;
  // A null recorded queue falls back to the current thread's queue.
  WinReleaseHook(instance->AnchorBlock, queue ? queue : HMQ_CURRENT, HK_HELP,
                 AsPFN(HelpHook), 0);
}

// Returns FALSE only after a panel is displayed; every other outcome returns TRUE.
BOOL EXPENTRY HelpHook(HAB hab, ULONG mode, ULONG topic, ULONG subTopic, PRECTL position) {
  LogSeparator();
  WriteLogLine("HelpHook");
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND focusFrame = TopLevelWindow(focus);
  WriteLogLine("  Focus Window: %8x", focus);
  WriteLogLine("  Focus Frame: %8x", focusFrame);
  // The focus frame's ID is the default window ID; frame and window modes may replace it below.
  USHORT windowId = WinQueryWindowUShort(focusFrame, QWS_ID);
  WriteLogLine("  Focus Frame ID: %d", windowId);

  HelpInstance* instance = InstanceOrFirst(QueryHelpInstance(focus), "  No matching help instance found",
                                           "  Picking first one");
  if (!instance) return TRUE;

  USHORT helpMode = LOUSHORT(mode), controlId = LOUSHORT(topic), childControlId = LOUSHORT(subTopic);
  switch (helpMode) {
    case HLPM_FRAME:
      WriteLogLine("  Frame Mode");
      // Frame mode takes the window ID from the low word of topic instead.
      windowId = controlId;
      break;
    case HLPM_WINDOW:
      WriteLogLine("  Window Mode");
      if (instance->ActiveWindow) {
        windowId = WinQueryWindowUShort(instance->ActiveWindow, QWS_ID);
        WriteLogLine("    Active window set; overriding, Window ID: %d", windowId);
      }
      break;
    case HLPM_MENU:
      WriteLogLine("  Menu Mode");
      WriteLogLine("  Frame: %x", focusFrame);
      break;
    default:
      WriteLogLine("  Unknown Mode %8hx", helpMode);
      break;
  }
  WriteLogLine("  Control ID:    %hu", controlId);
  WriteLogLine("  Child Control ID: %hu", childControlId);
  if (!instance->HelpTable) {
    WriteLogLine("  No Help Table loaded for instance");
    return TRUE;
  }
  USHORT panel = 0;
  // Looks up the panel by window, control, child control and mode; no panel means nothing is
  // shown.
  if (!FindHelpPanel(instance, windowId, controlId, childControlId, &panel, helpMode)) return TRUE;
  WriteLogLine("Displaying panel: %hu", panel);
  DisplayPanel(instance, panel);
  return FALSE;
}

MRESULT EXPENTRY HelpManagerWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Window housekeeping and user-range messages other than the two viewer announcements return 0
  // before any logging.
  if (msg == WM_CREATE || msg == WM_DESTROY || msg == WM_ADJUSTWINDOWPOS ||
      (msg >= WM_USER && msg != VM_VIEWER_READY && msg != VM_FORGET_VIEWER))
    return MRFROMLONG(0);
  LogSeparator();
  WriteLogLine("HelpManagerWndProc");
  WriteLogLine("  Window: %8x", hwnd);
  HelpInstance* instance = InstanceOrFirst(InstanceFromHandle(hwnd), "  Not a valid help manager window",
                                           "  Picking first help instance");
  if (!instance) return MRFROMLONG(0);
  HWND appWindow = AppWindow(instance);
  WriteLogLine("  HelpInstance: %8lx", LogAddr(instance));
  WriteLogLine("  Message:      %8x", msg);
  WriteLogLine("  App Window:   %8x", appWindow);

  // mp1 is read as text only by the title and library-name cases.
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
  switch (msg) {
    case HM_DISMISS_WINDOW:
      WriteLogLine("HM_DISMISS_WINDOW");
      CloseViewer(instance);
      break;
    case HM_DISPLAY_HELP:
      WriteLogLine("  HM_DISPLAY_HELP");
      DisplayHelp(instance, mp1, mp2);
      break;
    case HM_EXT_HELP:
      WriteLogLine("HM_GENERAL_HELP (== HM_EXT_HELP)");
      ExtendedHelp(instance);
      break;
    case HM_SET_ACTIVE_WINDOW:
      WriteLogLine("HM_SET_ACTIVE_WINDOW");
      SetActiveWindow(instance, HWNDFROMMP(mp1));
      break;
    case HM_LOAD_HELP_TABLE:
      WriteLogLine("HM_LOAD_HELP_TABLE");
      QHB32LoadHelpTable(instance->HelpWindow, SHORT1FROMMP(mp1), LONGFROMMP(mp2));
      break;
    case HM_CREATE_HELP_TABLE:
      WriteLogLine("HM_CREATE_HELP_TABLE");
      QHB32CreateHelpTable(instance->HelpWindow, static_cast<PHELPTABLE>(PVOIDFROMMP(mp1)));
      break;
    case HM_SET_HELP_WINDOW_TITLE:
      WriteLogLine("HM_SET_HELP_WINDOW_TITLE");
      SetTitle(instance, text);
      break;
    case HM_SET_SHOW_PANEL_ID:
      WriteLogLine("  Ignoring unsupported: HM_SET_SHOW_PANEL_ID");
      break;
    case HM_REPLACE_USING_HELP:
      WriteLogLine("  Ignoring unsupported: HM_REPLACE_USING_HELP");
      break;
    case HM_HELP_INDEX:
      WriteLogLine("HM_HELP_INDEX");
      EnsureViewerStarted(instance);
      PostViewerMessage(instance, VM_HELP_INDEX, 0, 0);
      break;
    case HM_HELP_CONTENTS:
      WriteLogLine("HM_HELP_CONTENTS");
      EnsureViewerStarted(instance);
      PostViewerMessage(instance, VM_HELP_CONTENTS, 0, 0);
      break;
    case HM_KEYS_HELP:
      WriteLogLine("HM_KEYS_HELP");
      KeysHelp(instance, appWindow);
      break;
    case HM_SET_HELP_LIBRARY_NAME:
      WriteLogLine("HM_SET_HELP_LIBRARY_NAME");
      SetLibraryNames(instance, text);
      break;
    case HM_SET_OBJCOM_WINDOW:
      WriteLogLine("  Ignoring unsupported: HM_SET_OBJCOM_WINDOW");
      break;
    case HM_UPDATE_OBJCOM_WINDOW_CHAIN:
      WriteLogLine("  Ignoring unsupported: HM_UPDATE_OBJCOM_WINDOW_CHAIN");
      break;
    case HM_QUERY_DDF_DATA:
      WriteLogLine("  Ignoring unsupported: HM_QUERY_DDF_DATA");
      break;
    case HM_INVALIDATE_DDF_DATA:
      WriteLogLine("  Ignoring unsupported: HM_INVALIDATE_DDF_DATA");
      break;
    case HM_QUERY:
      return Query(instance, mp1, mp2);
    case HM_SET_COVERPAGE_SIZE:
      WriteLogLine("  Ignoring unsupported: HM_SET_COVERPAGE_SIZE");
      break;
    case VM_VIEWER_READY:
      WriteLogLine("Viewer ready");
      // The viewer window must be stored before flushing, so the queued messages have a target.
      instance->ViewerWindow = HWNDFROMMP(mp1);
      FlushPendingMessages(instance);
      break;
    case VM_FORGET_VIEWER:
      WriteLogLine("Forget viewer");
      ForgetViewer(instance);
      break;
    default:
      WriteLogLine("  Unrecognised Message: %x", msg);
      break;
  }
  return MRFROMLONG(0);
}
