#include "ViewerUnit.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HelpLogUnit.h"
#include "ViewerMessages.h"
#include "pmshapi.h"

namespace {

void DropRequest(HelpInstance* instance, ULONG message, ULONG param1) {
  if (CarriesTextBlock(message))
    FreeTextBlock(&instance->SharedTextHeap, reinterpret_cast<PVOID>(static_cast<uintptr_t>(param1)));
}

// Requests that a new viewer serves: all but the ones that only update or
// close the viewer that was there (a new one is started with the
// instance's title and files anyway).
bool NeedsAViewer(ULONG message) {
  return message != VM_SET_TITLE && message != VM_SET_HELP_FILES && message != WM_CLOSE;
}

}  // namespace

ULONG ViewerClockMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONG>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

void EnsureViewerStarted(HelpInstance* instance) {
  if (instance->ViewerStarted) {
    if (instance->ViewerWindow) return;
    ULONG now = ViewerClockMs();
    // A start this instance did not time counts from the first request that sees it.
    if (!instance->ViewerStartTime) instance->ViewerStartTime = now;
    if (now - instance->ViewerStartTime < ViewerAnnounceTimeoutMs) return;
    // Started long ago and never announced: it died while starting. The
    // requests waiting for it stay queued for the next one.
    WriteLogLine("  Viewer never announced itself, starting it again");
    instance->ViewerStarted = FALSE;
  }
  HWND owner = TopLevelWindow(WinQueryFocus(HWND_DESKTOP));
  if (StartViewer(instance->HelpLibraryNames, instance->HelpWindowTitle, instance->HelpWindow,
                  owner, instance->AnchorBlock)) {
    instance->ViewerStarted = TRUE;
    instance->ViewerStartTime = ViewerClockMs();
  }
}

void ConvertFileNames(const char* names, char* output) {
  const char* in = LogText(names);
  char* out = output;
  bool firstItem = true, inQuotes = false;
  char closing = 0;
  for (;;) {
    if (!*in) break;
    while (*in == ' ') ++in;
    if (!firstItem && *in) *out++ = '+';
    firstItem = false;
    while (*in && (inQuotes || *in != ' ')) {
      char c = *in++;
      if (!inQuotes && (c == '\'' || c == '"')) {
        inQuotes = true;
        closing = c;
        *out++ = '"';
      } else if (inQuotes && c == closing) {
        inQuotes = false;
        *out++ = '"';
      } else {
        *out++ = c;
      }
    }
  }
  *out = '\0';
}

std::string BuildViewerCommandLine(const char* names, const char* title, HWND helpWindow) {
  std::string line = "/hm:" + std::to_string(helpWindow) + " ";
  if (names) {
    std::string list(std::strlen(names) + 1, '\0');
    ConvertFileNames(names, list.data());
    line += list.c_str();
  }
  if (title) line += std::string(" \"/title:") + title + "\"";
  return line;
}

BOOL StartViewer(const char* names, const char* title, HWND helpWindow, HWND owner, HAB hab) {
  std::string line = BuildViewerCommandLine(names, title, helpWindow);
  char* commandLine = static_cast<char*>(std::malloc(line.size() + 1));
  if (!commandLine) return FALSE;
  std::memcpy(commandLine, line.c_str(), line.size() + 1);
  return LaunchViewer(commandLine, helpWindow, owner, hab);
}

BOOL LaunchViewer(char* commandLine, HWND notify, HWND owner, HAB hab) {
  char title[] = "Help Viewer";
  char executable[] = "view.exe";
  char startFolder[] = "";
  PROGDETAILS details{};
  details.Length = 72;
  details.progt.progc = PROG_PM;
  details.progt.fbVisible = SHE_VISIBLE;
  details.pszTitle = title;
  details.pszExecutable = executable;
  details.pszParameters = commandLine;
  details.pszStartupDir = startFolder;
  details.swpInitial.fl = SWP_ACTIVATE;
  details.swpInitial.hwndInsertBehind = HWND_TOP;
  details.swpInitial.hwnd = owner;

  WriteLogLine("Launching: %s %s", executable, commandLine);
  HAPP app = WinStartApp(notify, &details, nullptr, nullptr, SAF_INSTALLEDCMDLINE);
  if (!app) {
    WriteLogLine("  Failed to launch viewer, rc=%8X", WinGetLastError(hab));
    char text[1024];
    std::snprintf(text, sizeof text, "Unable to start help viewer %s", executable);
    WinMessageBox(HWND_DESKTOP, owner, text, "Help Error", 0, MB_OK | MB_WARNING | MB_MOVEABLE);
  }
  std::free(commandLine);
  return app ? TRUE : FALSE;
}

void LaunchHelpOnHelp(HAB hab) {
  char* commandLine = static_cast<char*>(std::malloc(std::strlen(HelpOnHelpParameter) + 1));
  if (!commandLine) return;
  std::strcpy(commandLine, HelpOnHelpParameter);
  LaunchViewer(commandLine, 0, 0, hab);
}

void PostViewerMessage(HelpInstance* instance, ULONG message, ULONG param1, ULONG param2) {
  WriteLogLine("PostViewerMessage: %d", static_cast<int>(message));
  if (!instance->ViewerStarted) {
    WriteLogLine("  Viewer not started, discarding");
    DropRequest(instance, message, param1);
    return;
  }
  if (instance->ViewerWindow) {
    if (WinPostMsg(instance->ViewerWindow, message, MPFROMLONG(param1), MPFROMLONG(param2))) {
      WriteLogLine("  Posted OK");
      return;
    }
    WriteLogLine("  WinPostMsg failed");
    // A viewer that died without saying so would hold the instance for ever;
    // the request that found it gone is served by a new one. (A viewer that
    // lives but does not read its queue keeps it: the request is dropped.)
    if (!WinIsWindow(instance->AnchorBlock, instance->ViewerWindow)) {
      WriteLogLine("  Viewer window gone, forgetting viewer");
      ForgetViewer(instance);
      if (NeedsAViewer(message)) {
        EnsureViewerStarted(instance);
        PostViewerMessage(instance, message, param1, param2);
        return;
      }
    }
    DropRequest(instance, message, param1);
    return;
  }
  WriteLogLine("  Queueing message");
  if (instance->PendingCount >= MaxPendingMessages) {
    WriteLogLine("    Out of queue space!");
    DropRequest(instance, message, param1);
    return;
  }
  instance->PendingMessages[instance->PendingCount++] = {message, param1, param2};
}

void FlushPendingMessages(HelpInstance* instance) {
  // The queue is taken out first: a second announcement that arrives while
  // these are sent finds it empty and cannot send them again.
  PendingViewerMessage waiting[MaxPendingMessages];
  LONG count = instance->PendingCount;
  std::memcpy(waiting, instance->PendingMessages, sizeof(PendingViewerMessage) * static_cast<size_t>(count));
  instance->PendingCount = 0;
  HWND viewer = instance->ViewerWindow;
  for (LONG i = 0; i < count; ++i) {
    WriteLogLine("  Posting queued message");
    // Posted, not sent: a viewer that is alive but not reading its queue
    // must not freeze the application's message thread. Posts keep the order.
    if (!WinPostMsg(viewer, waiting[i].Message, MPFROMLONG(waiting[i].Param1), MPFROMLONG(waiting[i].Param2))) {
      WriteLogLine("  WinPostMsg failed");
      DropRequest(instance, waiting[i].Message, waiting[i].Param1);
    }
  }
}

void CloseViewer(HelpInstance* instance) {
  WriteLogLine("    Close viewer");
  if (instance->ViewerStarted) {
    WriteLogLine("      Viewer started, closing");
    PostViewerMessage(instance, WM_CLOSE, 0, 0);
  }
}

void ForgetViewer(HelpInstance* instance) {
  instance->ViewerStarted = FALSE;
  instance->ViewerWindow = 0;
  LONG kept = 0;
  for (LONG i = 0; i < instance->PendingCount; ++i) {
    if (instance->PendingMessages[i].Message == WM_CLOSE) {
      WriteLogLine("  Dropping queued close");
      continue;
    }
    instance->PendingMessages[kept++] = instance->PendingMessages[i];
  }
  instance->PendingCount = kept;
}

void DropPendingMessages(HelpInstance* instance) {
  for (LONG i = 0; i < instance->PendingCount; ++i)
    DropRequest(instance, instance->PendingMessages[i].Message, instance->PendingMessages[i].Param1);
  instance->PendingCount = 0;
}
