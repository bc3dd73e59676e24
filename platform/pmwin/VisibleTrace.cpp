// Trace lines for the changes a person would notice on screen (a window
// shown or hidden, a title or text set, enabled or disabled, checked, an
// item selected), so that a test reads back what a program showed.
#include <string>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

// Long texts (a multi-line edit's) are cut: the line names the change.
constexpr size_t kTextShown = 200;

std::string Text(HWND hwnd) {
  char buf[512] = "";
  WinQueryWindowText(hwnd, sizeof buf, buf);
  std::string s = buf;
  if (s.size() > kTextShown) s = s.substr(0, kTextShown) + "...";
  return s;
}

}  // namespace

void TraceVisibleChange(const char* call, HWND hwnd, const std::string& fields, bool showing) {
  if (!os2layer::TraceOn() || !LocalProc(hwnd)) return;
  // A change behind a hidden window shows nothing; a window being shown or
  // hidden shows when its parent is on screen.
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  if (showing ? !WinIsWindowVisible(parent) : !WinIsWindowVisible(hwnd)) return;
  char cls[32] = "";
  WinQueryClassName(hwnd, sizeof cls, cls);
  std::string line = HexField("hwnd", hwnd) + " " +
                     os2layer::TraceNum("id", WinQueryWindowUShort(hwnd, QWS_ID)) + " " +
                     os2layer::TraceStr("class", cls);
  if (call != std::string("WinSetWindowText")) line += " " + os2layer::TraceStr("text", Text(hwnd).c_str());
  os2layer::Trace(call, line + (fields.empty() ? "" : " " + fields));
}

}  // namespace pmwin
