// Gallery.exe: shows every standard control and the drawing rules in one
// frame, for a person to look at (a snapshot through an input script) and
// for tests that drive a real program. Ends when its frame is closed.
#include "GalleryWindow.h"
#include "pmwin.h"

int main() {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  HWND frame = gallery::Create(hab, nullptr, true);
  if (!frame) return 1;
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
