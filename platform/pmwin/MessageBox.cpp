// Message boxes: each box is recorded in the trace, written to standard
// error, and answered from the running system's scripted answers
// (root/msgbox-answers, one MBID number per line, taken in order by every
// process under a file lock); else, on a display, by the person through a
// dialog of the layer's own windows; without one nobody can answer, and the
// box takes what Esc gives (Cancel, else its default button).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

// Takes the first line of the script; true with a number when it holds one.
bool NextScriptedAnswer(ULONG& answer) {
  std::string path = os2layer::RootDir() + "/msgbox-answers";
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::flock(fd, LOCK_EX);
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
  // Blank lines are skipped; the taken line is removed from the script.
  size_t start = all.find_first_not_of(" \t\r\n");
  bool found = false;
  if (start != std::string::npos) {
    size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string rest = end == std::string::npos ? "" : all.substr(end + 1);
    char* stop = nullptr;
    unsigned long v = std::strtoul(line.c_str(), &stop, 0);
    found = stop != line.c_str() && (*stop == '\0' || *stop == '\r' || *stop == ' ');
    if (found) answer = static_cast<ULONG>(v);
    if (::ftruncate(fd, 0) == 0 && !rest.empty()) {
      ssize_t w = ::pwrite(fd, rest.data(), rest.size(), 0);
      (void)w;
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return found;
}

// The buttons of each button set, left to right.
constexpr ULONG kButtons[8][3] = {
      {MBID_OK, 0, 0},                       // MB_OK
      {MBID_OK, MBID_CANCEL, 0},             // MB_OKCANCEL
      {MBID_RETRY, MBID_CANCEL, 0},          // MB_RETRYCANCEL
      {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, // MB_ABORTRETRYIGNORE
      {MBID_YES, MBID_NO, 0},                // MB_YESNO
      {MBID_YES, MBID_NO, MBID_CANCEL},      // MB_YESNOCANCEL
      {MBID_CANCEL, 0, 0},                   // MB_CANCEL
      {MBID_ENTER, 0, 0},                    // MB_ENTER
};

ULONG DefaultAnswer(ULONG style) {
  ULONG set = style & 0x000F;
  if (set > 7) return MBID_ERROR;
  ULONG def = (style & 0x0F00) >> 8;
  // A default button that the box does not have falls back to the first.
  if (def > 2 || kButtons[set][def] == 0) def = 0;
  return kButtons[set][def];
}

const char* ButtonName(ULONG id) {
  switch (id) {
    case MBID_OK: return "OK";
    case MBID_CANCEL: return "Cancel";
    case MBID_ABORT: return "Abort";
    case MBID_RETRY: return "Retry";
    case MBID_IGNORE: return "Ignore";
    case MBID_YES: return "Yes";
    case MBID_NO: return "No";
    case MBID_HELP: return "Help";
    case MBID_ENTER: return "Enter";
    case MBID_ERROR: return "Error";
    default: return nullptr;
  }
}

// The buttons of a box, left to right, by name.
std::vector<std::string> ButtonNames(ULONG style) {
  std::vector<std::string> out;
  ULONG set = style & 0x000F;
  if (set <= 7) {
    for (ULONG id : kButtons[set])
      if (id) out.push_back(ButtonName(id));
  } else {
    out.push_back("(unknown set)");
  }
  if (style & MB_HELP) out.push_back("Help");
  return out;
}

bool HasCancel(ULONG style) {
  ULONG set = style & 0x000F;
  return set <= 7 && (kButtons[set][0] == MBID_CANCEL || kButtons[set][1] == MBID_CANCEL ||
                      kButtons[set][2] == MBID_CANCEL);
}

// What Esc (or closing the box) answers: Cancel where the box has one,
// else its default button.
ULONG EscAnswer(ULONG style) { return HasCancel(style) ? MBID_CANCEL : DefaultAnswer(style); }

// ---- The box as a dialog on a display ------------------------------------------

constexpr LONG kMargin = 10, kButtonCx = 80, kButtonCy = 26, kGap = 8;
constexpr const char* kBoxClient = "#MessageBoxClient";

// The box's client: its buttons' commands end the box with their id;
// closing it answers Cancel when the box has one, else its default.
MRESULT EXPENTRY BoxClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND frame = WinQueryWindow(hwnd, QW_PARENT);
  switch (msg) {
    case WM_PAINT: {
      RECTL r;
      HPS hps = WinBeginPaint(hwnd, 0, nullptr);
      WinQueryWindowRect(hwnd, &r);
      WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
      WinEndPaint(hps);
      return nullptr;
    }
    case WM_COMMAND:
      WinDismissDlg(frame, SHORT1FROMMP(mp1));
      return nullptr;
    case WM_CLOSE:
      WinDismissDlg(frame, EscAnswer(WinQueryWindowULong(hwnd, 0)));
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The lines of the text (CR LF or LF apart).
std::vector<std::string> Lines(PCSZ text) {
  std::vector<std::string> out;
  std::string body = text ? text : "";
  size_t start = 0;
  for (;;) {
    size_t end = body.find('\n', start);
    std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Shows the box on the display and runs its modal loop until the person
// answers (a button, Enter, Esc for Cancel, or closing it).
ULONG AskOnDisplay(HWND owner, PCSZ text, PCSZ caption, ULONG style) {
  ULONG set = style & 0x000F;
  HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
  WinRegisterClass(hab, kBoxClient, BoxClientProc, 0, 4);
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kBoxClient, caption ? caption : "", 0, 0, 0, &client);
  if (!frame) return MBID_ERROR;
  WinSetWindowULong(client, 0, style);
  // The text's size in the face the static controls draw with.
  std::vector<std::string> lines = Lines(text);
  LONG textCx = 0, lineCy = 16;
  if (HPS hps = WinGetPS(client)) {
    for (const std::string& l : lines) {
      RECTL r{0, 0, 10000, 1000};
      WinDrawText(hps, static_cast<LONG>(l.size()), l.c_str(), &r, 0, 0, DT_LEFT | DT_BOTTOM | DT_QUERYEXTENT);
      textCx = std::max(textCx, r.xRight - r.xLeft);
      lineCy = std::max(lineCy, r.yTop - r.yBottom + 2);
    }
    WinReleasePS(hps);
  }
  std::vector<ULONG> ids;
  for (ULONG id : kButtons[set]) if (id) ids.push_back(id);
  LONG buttonsCx = static_cast<LONG>(ids.size()) * kButtonCx + static_cast<LONG>(ids.size() - 1) * kGap;
  LONG cx = std::max<LONG>({textCx, buttonsCx, 160}) + 2 * kMargin;
  LONG cy = kMargin + kButtonCy + kMargin + static_cast<LONG>(lines.size()) * lineCy + kMargin;
  RECTL r{0, 0, cx, cy};
  WinCalcFrameRect(frame, &r, FALSE);
  WinSetWindowPos(frame, 0, 0, 0, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_SIZE);
  LONG y = cy - kMargin;
  for (const std::string& l : lines) {
    y -= lineCy;
    WinCreateWindow(client, WC_STATIC, l.c_str(), WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, kMargin, y,
                    cx - 2 * kMargin, lineCy, client, HWND_BOTTOM, 0xFFFF, nullptr, nullptr);
  }
  // The default button first among the tab stops: it has the focus when the
  // box opens, so Enter answers with it.
  ULONG def = DefaultAnswer(style);
  LONG x = (cx - buttonsCx) / 2;
  std::vector<std::pair<ULONG, LONG>> placed;
  for (ULONG id : ids) {
    placed.emplace_back(id, x);
    x += kButtonCx + kGap;
  }
  std::stable_partition(placed.begin(), placed.end(), [&](const auto& p) { return p.first == def; });
  for (const auto& [id, bx] : placed) {
    ULONG bs = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (id == def ? BS_DEFAULT : 0);
    WinCreateWindow(client, WC_BUTTON, ButtonName(id), bs, bx, kMargin, kButtonCx, kButtonCy, client, HWND_BOTTOM,
                    id, nullptr, nullptr);
  }
  if (owner) WinSetOwner(frame, TopLevelOf(owner) ? TopLevelOf(owner) : owner);
  ULONG answer = WinProcessDlg(frame);
  WinDestroyWindow(frame);
  return answer;
}

}  // namespace

}  // namespace pmwin

using namespace pmwin;

ULONG APIENTRY WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                             ULONG flStyle) {
  ULONG answer = 0;
  const char* how = "scripted";
  if (!NextScriptedAnswer(answer)) {
    // A person at a display answers. Without one nobody can: the box takes
    // what Esc gives, so a caller that asks again on Retry is not asked for ever.
    if (Thread().queue && (flStyle & 0x000F) <= 7 && DisplayPresent()) {
      answer = AskOnDisplay(hwndOwner, pszText, pszCaption, flStyle);
      how = "chosen";
    } else {
      answer = (flStyle & 0x000F) <= 7 ? EscAnswer(flStyle) : DefaultAnswer(flStyle);
      how = "nobody to answer: Esc";
    }
  }
  if (os2layer::TraceOn())
    os2layer::Trace("WinMessageBox", HexField("owner", hwndOwner) + " " +
                                         os2layer::TraceStr("title", pszCaption) + " " +
                                         os2layer::TraceStr("text", pszText) + " " +
                                         HexField("style", flStyle) + " " +
                                         os2layer::TraceNum("id", idWindow) + " " +
                                         os2layer::TraceNum("answer", answer));
  const char* name = ButtonName(answer);
  pmwinlayer::BoxOnTerminal("message box", pszCaption ? pszCaption : "", pszText ? pszText : "", {},
                            ButtonNames(flStyle), name ? name : std::to_string(answer), how);
  return answer;
}

namespace pmwinlayer {

bool OnDisplay() { return pmwin::DisplayPresent(); }

void BoxOnTerminal(const char* kind, const std::string& title, const std::string& text,
                   const std::vector<std::string>& list, const std::vector<std::string>& buttons,
                   const std::string& answer, const std::string& how) {
  std::string me = std::string(program_invocation_short_name) + ": ";
  std::string out = me + kind + " \"" + title + "\"\n";
  for (size_t start = 0; !text.empty() && start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += me + "  " + line + "\n";
    start = end + 1;
  }
  for (const std::string& item : list) out += me + "  - " + item + "\n";
  out += me + "  buttons:";
  for (const std::string& b : buttons) out += " " + b;
  if (!answer.empty()) out += "; answer: " + answer + " (" + how + ")";
  out += "\n";
  ssize_t n = ::write(STDERR_FILENO, out.data(), out.size());
  (void)n;
}

void AnswerOnTerminal(const char* kind, const std::string& title, const std::string& answer,
                      const std::string& how) {
  std::string out = std::string(program_invocation_short_name) + ": " + kind + " \"" + title +
                    "\": answer: " + answer + " (" + how + ")\n";
  ssize_t n = ::write(STDERR_FILENO, out.data(), out.size());
  (void)n;
}

}  // namespace pmwinlayer
