// The two roads of a help request into the bridge: the help hook (F1, help
// menu items, help buttons) and the help window procedure (help-manager
// messages from the application, announcements from the viewer).
#ifndef HELPHOOKUNIT_H
#define HELPHOOKUNIT_H

#include "HelpInstanceUnit.h"

BOOL EXPENTRY HelpHook(HAB hab, ULONG mode, ULONG topic, ULONG subTopic, PRECTL position);
MRESULT EXPENTRY HelpManagerWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// One help hook per message queue, however many instances the queue's
// thread creates; released with the last of them.
bool SetHelpHook(HelpInstance* instance);
void ReleaseHelpHook(HelpInstance* instance);

#endif
