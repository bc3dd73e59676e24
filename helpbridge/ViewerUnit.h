// The viewer of a help instance: starting view.exe (the launcher) with a
// command line naming the help window, the help files and the title; the
// queue of requests made before the viewer announced its window; posting,
// flushing and closing.
#ifndef VIEWERUNIT_H
#define VIEWERUNIT_H

#include <string>

#include "HelpInstanceUnit.h"

constexpr const char* ViewerExecutable = "view.exe";
constexpr const char* HelpOnHelpParameter = "[PLHELP]";

// How long a started viewer may take to announce itself before the next
// request starts it again (a viewer that died while starting never does).
constexpr ULONG ViewerAnnounceTimeoutMs = 2000;
// Monotonic milliseconds, the clock of ViewerStartTime.
ULONG ViewerClockMs();

void EnsureViewerStarted(HelpInstance* instance);
BOOL StartViewer(const char* names, const char* title, HWND helpWindow, HWND owner, HAB hab);
// "/hm:<window> <file list> \"/title:<title>\"", parts not set left out.
std::string BuildViewerCommandLine(const char* names, const char* title, HWND helpWindow);
// The "+"-joined help file list of blank-separated, possibly quoted names;
// output needs the names' length + 1 bytes.
void ConvertFileNames(const char* names, char* output);
BOOL LaunchViewer(char* commandLine, HWND notify, HWND owner, HAB hab);
void LaunchHelpOnHelp(HAB hab);
void PostViewerMessage(HelpInstance* instance, ULONG message, ULONG param1, ULONG param2);
void FlushPendingMessages(HelpInstance* instance);
void CloseViewer(HelpInstance* instance);
// The viewer is gone: back to no viewer; a close still queued is dropped so
// that it cannot close the next viewer.
void ForgetViewer(HelpInstance* instance);
// Gives the text blocks of every waiting request back and empties the queue.
void DropPendingMessages(HelpInstance* instance);

#endif
