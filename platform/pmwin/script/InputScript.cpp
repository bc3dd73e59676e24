// The input script (OS2_INPUT, a host file): steps a person would take,
// played from the message loop's idle point, so also inside modal loops.
// Each step finds its target among the visible windows of the process and
// acts through real input (InjectMouse / InjectKey) after hit testing, so a
// hidden, covered or disabled control cannot be clicked. A target that does
// not appear within the time-out ends the program (kInputTimeoutExit).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../controls/ControlClasses.h"
#include "../PmWinInternal.h"
#include "os2layer.h"
#include "pmwin_controls.h"
#include "pmwin_input.h"
#include "pmwin_paint.h"

namespace pmwin {

namespace {

using Clock = std::chrono::steady_clock;

// What a step names: a control by its text or id, or a screen point.
struct Target {
  enum Kind { None, Text, Id, Point } kind = None;
  std::string text;
  LONG id = 0;
  POINTL pt{0, 0};
};

struct Step {
  int line = 0;
  std::string source;  // the line as written, for the trace
  std::string verb;
  std::string text;    // type's text, select's item, key's name, snapshot's name
  Target target;
  Target to;           // drag's end
  long ms = 0;         // sleep
  int button = 1;      // click, dblclick, press, release: 1 left, 2 right, 3 middle
};

// What one attempt at a step came to.
enum class Outcome { Done, NotYet, Again };

struct Player {
  std::mutex mutex;
  bool loaded = false;
  bool playing = false;
  std::vector<Step> steps;
  size_t next = 0;
  int phase = 0;
  bool started = false;
  Clock::time_point since;
  long timeoutMs = 5000;
  bool busy = false;  // a step acted: the loop should look again at once
  std::string why;    // why the current step's target is not ready
};

Player& ThePlayer() {
  static Player* p = new Player;
  return *p;
}

std::string ProgramName() {
  std::string comm;
  char buf[256] = "";
  FILE* f = std::fopen("/proc/self/comm", "r");
  if (f) {
    if (std::fgets(buf, sizeof buf, f)) comm = buf;
    std::fclose(f);
  }
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
  return comm.empty() ? "program" : comm;
}

[[noreturn]] void Fail(const Step* step, const std::string& message, int code) {
  if (os2layer::TraceOn())
    os2layer::Trace("InputScript", (step ? os2layer::TraceNum("line", step->line) + " " +
                                               os2layer::TraceStr("step", step->source.c_str()) + " "
                                         : std::string()) +
                                       os2layer::TraceStr("error", message.c_str()) + " " +
                                       os2layer::TraceNum("exit", code));
  std::string text = ProgramName() + ": input script" +
                     (step ? " line " + std::to_string(step->line) + ": " + step->source : std::string()) + ": " +
                     message + "\n";
  ssize_t w = ::write(2, text.data(), text.size());
  (void)w;
  ::_exit(code);
}

// ---- Reading the script -----------------------------------------------------

struct Words {
  const std::string& s;
  size_t i = 0;
  void blanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool end() {
    blanks();
    return i >= s.size();
  }
  // A bare word, or a quoted string with \" and \\ escapes.
  bool word(std::string& out, bool& quoted) {
    blanks();
    out.clear();
    quoted = false;
    if (i >= s.size()) return false;
    if (s[i] == '"') {
      quoted = true;
      for (++i; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          out += s[++i];
        } else if (s[i] == '"') {
          ++i;
          return true;
        } else {
          out += s[i];
        }
      }
      return false;  // no closing quote
    }
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') out += s[i++];
    return true;
  }
};

bool Number(const std::string& w, long& out) {
  if (w.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(w.c_str(), &end, 0);
  return errno == 0 && end && *end == 0;
}

// "text", id=N, or x,y (a screen point).
bool ParseTarget(Words& w, Target& t, bool pointAllowed) {
  std::string word;
  bool quoted = false;
  if (!w.word(word, quoted)) return false;
  if (quoted) {
    t.kind = Target::Text;
    t.text = word;
    return true;
  }
  long n = 0;
  if (word.rfind("id=", 0) == 0 && Number(word.substr(3), n)) {
    t.kind = Target::Id;
    t.id = n;
    return true;
  }
  size_t comma = word.find(',');
  long x = 0, y = 0;
  if (pointAllowed && comma != std::string::npos && Number(word.substr(0, comma), x) &&
      Number(word.substr(comma + 1), y)) {
    t.kind = Target::Point;
    t.pt = POINTL{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
  }
  return false;
}

bool ParseStep(const std::string& line, Step& st) {
  Words w{line};
  bool quoted = false;
  if (!w.word(st.verb, quoted) || quoted) return false;
  const std::string& v = st.verb;
  if (v == "wait" || v == "close") {
    if (!ParseTarget(w, st.target, false) || st.target.kind != Target::Text) return false;
  } else if (v == "click" || v == "dblclick" || v == "press" || v == "release") {
    if (!ParseTarget(w, st.target, true)) return false;
    // An optional button after the target: "left" (the default), "right", "middle".
    std::string b;
    if (w.word(b, quoted)) {
      if (quoted) return false;
      if (b == "right") st.button = 2;
      else if (b == "middle") st.button = 3;
      else if (b != "left") return false;
    }
  } else if (v == "check" || v == "uncheck") {
    if (!ParseTarget(w, st.target, false)) return false;
  } else if (v == "hover" || v == "move") {
    if (!ParseTarget(w, st.target, true)) return false;
  } else if (v == "drag") {
    std::string word;
    if (!ParseTarget(w, st.target, true) || !w.word(word, quoted) || word != "to" || !ParseTarget(w, st.to, true))
      return false;
  } else if (v == "type") {
    if (!w.word(st.text, quoted) || !quoted) return false;
  } else if (v == "key") {
    if (!w.word(st.text, quoted) || st.text.empty()) return false;
  } else if (v == "select") {
    std::string in;
    if (!w.word(st.text, quoted) || !quoted || !w.word(in, quoted) || in != "in" || !ParseTarget(w, st.target, false))
      return false;
  } else if (v == "snapshot") {
    if (!w.word(st.text, quoted) || st.text.empty() || st.text.find('/') != std::string::npos) return false;
  } else if (v == "sleep") {
    std::string word;
    if (!w.word(word, quoted) || !Number(word, st.ms) || st.ms < 0) return false;
  } else {
    return false;
  }
  return w.end();
}

void Load(Player& p) {
  p.loaded = true;
  const char* path = std::getenv("OS2_INPUT");
  if (!path || !*path) return;
  if (const char* t = std::getenv("OS2_INPUT_TIMEOUT")) {
    long ms = 0;
    if (Number(t, ms) && ms > 0) p.timeoutMs = ms;
  }
  std::string text;
  if (!os2layer::ReadHostFile(path, text))
    Fail(nullptr, std::string("cannot read \"") + path + "\"", pmwinlayer::kInputScriptExit);
  int n = 0;
  for (std::string line : os2layer::Lines(text)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] == '#') continue;
    Step st;
    st.line = n;
    st.source = line.substr(a);
    if (!ParseStep(st.source, st)) Fail(&st, "not a step", pmwinlayer::kInputScriptExit);
    p.steps.push_back(st);
  }
}

// ---- Finding targets ----------------------------------------------------------

HWND DesktopHwnd() { return WinQueryDesktopWindow(0, 0); }

// This process's top-level windows, top first.
std::vector<HWND> OurTops() {
  std::vector<HWND> out;
  for (const auto& t : pmwinlayer::TopLevelWindows())
    if (t.pid == static_cast<ULONG>(::getpid())) out.push_back(t.hwnd);
  return out;
}

std::string TextOf(HWND hwnd) {
  char buf[512] = "";
  WinQueryWindowText(hwnd, sizeof buf, buf);
  return buf;
}

bool SameText(const std::string& shown, const std::string& wanted) {
  return shown == wanted || controls::WithoutMnemonic(shown) == controls::WithoutMnemonic(wanted);
}

// Every descendant of a window, top of the z-order first, depth first.
void Walk(HWND hwnd, const std::function<bool(HWND)>& visit, bool& stop) {
  for (HWND c = WinQueryWindow(hwnd, QW_TOP); c && !stop; c = WinQueryWindow(c, QW_NEXT)) {
    if (visit(c)) {
      stop = true;
      return;
    }
    Walk(c, visit, stop);
  }
}

// The visible top-level window with this title.
HWND FindFrame(const std::string& title) {
  for (HWND h : OurTops())
    if (WinIsWindowVisible(h) && SameText(TextOf(h), title)) return h;
  return 0;
}

// The window a step without a title acts in: the active window when it is
// ours, else our topmost visible one.
HWND ActiveTop() {
  HWND a = WinQueryActiveWindow(HWND_DESKTOP);
  std::vector<HWND> tops = OurTops();
  if (a && std::find(tops.begin(), tops.end(), a) != tops.end() && WinIsWindowVisible(a)) return a;
  for (HWND h : tops)
    if (WinIsWindowVisible(h)) return h;
  return 0;
}

// Visible windows that a target names: by text among all our visible
// windows, by id in the active window.
std::vector<HWND> Candidates(const Target& t) {
  std::vector<HWND> out;
  bool stop = false;
  auto take = [&](HWND h) {
    if (!WinIsWindowVisible(h)) return false;
    if (t.kind == Target::Text ? SameText(TextOf(h), t.text) : WinQueryWindowUShort(h, QWS_ID) == t.id)
      out.push_back(h);
    return false;
  };
  if (t.kind == Target::Text) {
    for (HWND top : OurTops()) {
      if (!WinIsWindowVisible(top)) continue;
      Walk(top, take, stop);
    }
  } else if (t.kind == Target::Id) {
    if (HWND top = ActiveTop()) Walk(top, take, stop);
  }
  return out;
}

// The centre of what a person sees of the window (a closed drop-down
// combo box: its field).
bool Centre(HWND hwnd, POINTL& pt) {
  reg::Window w;
  if (!reg::Get(reg::Real(hwnd), w)) return false;
  RECTL r = RectOffset(CoverOf(w), -w.x, -w.y);
  pt = POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  return WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1) != FALSE;
}

bool IsAncestorOrSelf(HWND ancestor, HWND h) {
  HWND desk = DesktopHwnd();
  for (; h && h != desk; h = WinQueryWindow(h, QW_PARENT))
    if (h == ancestor) return true;
  return false;
}

// Whether a person could click the window at a screen point: it is what
// lies there, and it takes input.
bool Reachable(HWND hwnd, POINTL pt, std::string& why) {
  if (!ReceivesInput(hwnd)) {
    why = "disabled";
    return false;
  }
  POINTL probe = pt;
  HWND hit = WinWindowFromPoint(HWND_DESKTOP, &probe, TRUE);
  if (!IsAncestorOrSelf(hwnd, hit)) {
    why = "covered";
    return false;
  }
  return true;
}

std::string Describe(const Target& t) {
  if (t.kind == Target::Text) return "\"" + t.text + "\"";
  if (t.kind == Target::Id) return "id=" + std::to_string(t.id);
  return std::to_string(t.pt.x) + "," + std::to_string(t.pt.y);
}

// The control a step acts on and the screen point it is clicked at.
bool Resolve(const Target& t, HWND& hwnd, POINTL& pt, std::string& why) {
  hwnd = 0;
  if (t.kind == Target::Point) {
    pt = t.pt;
    return true;
  }
  std::vector<HWND> found = Candidates(t);
  if (found.empty()) {
    why = "no visible control " + Describe(t);
    return false;
  }
  std::string reason;
  for (HWND h : found) {
    if (Centre(h, pt) && Reachable(h, pt, reason)) {
      hwnd = h;
      return true;
    }
  }
  why = "control " + Describe(t) + " is " + reason;
  return false;
}

// The process's open modal dialog, as a person would name it: the window
// that holds the input while another of the process's windows waits
// disabled for it. "" when there is none.
std::string OpenModalDialog() {
  std::vector<HWND> tops;
  bool waiting = false;
  for (HWND h : OurTops()) {
    if (!WinIsWindowVisible(h)) continue;
    tops.push_back(h);
    waiting = waiting || !WinIsWindowEnabled(h);
  }
  if (!waiting) return "";
  for (HWND h : tops) {
    if (!WinIsWindowEnabled(h)) continue;
    // The first line of its text: a static text or a multi-line text.
    std::string first;
    bool stop = false;
    Walk(h, [&](HWND c) {
      char cls[16] = "";
      WinQueryClassName(c, sizeof cls, cls);
      if (!WinIsWindowVisible(c) || (std::strcmp(cls, "#5") != 0 && std::strcmp(cls, "#10") != 0)) return false;
      std::string text = TextOf(c);
      first = text.substr(0, text.find_first_of("\r\n"));
      return !first.empty();
    }, stop);
    return "\"" + TextOf(h) + "\"" + (first.empty() ? std::string() : ": " + first);
  }
  return "";
}

// ---- Acting -------------------------------------------------------------------

void Press(POINTL pt, int clicks, int button = 1) {
  pmwinlayer::InjectMouse(pt.x, pt.y, 0, false);
  for (int i = 0; i < clicks; ++i) {
    pmwinlayer::InjectMouse(pt.x, pt.y, button, true);
    pmwinlayer::InjectMouse(pt.x, pt.y, button, false);
  }
}

struct KeyName {
  const char* name;
  USHORT vk;
};
const KeyName kKeys[] = {
    {"Tab", VK_TAB},       {"Enter", VK_NEWLINE},  {"Esc", VK_ESC},         {"Escape", VK_ESC},
    {"Space", VK_SPACE},   {"Backspace", VK_BACKSPACE}, {"Delete", VK_DELETE}, {"Del", VK_DELETE},
    {"Insert", VK_INSERT}, {"Home", VK_HOME},      {"End", VK_END},         {"PgUp", VK_PAGEUP},
    {"PgDn", VK_PAGEDOWN}, {"PageUp", VK_PAGEUP},  {"PageDown", VK_PAGEDOWN}, {"Up", VK_UP},
    {"Down", VK_DOWN},     {"Left", VK_LEFT},      {"Right", VK_RIGHT},     {"F1", VK_F1},
    {"F2", VK_F2},         {"F3", VK_F3},          {"F4", VK_F4},           {"F5", VK_F5},
    {"F6", VK_F6},         {"F7", VK_F7},          {"F8", VK_F8},           {"F9", VK_F9},
    {"F10", VK_F10},       {"F11", VK_F11},        {"F12", VK_F12},
};

// "Ctrl+Shift+End", "Alt+N", "a": false for a name that is no key.
bool Key(const std::string& keys) {
  ULONG flags = 0;
  std::string rest = keys;
  for (;;) {
    size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    std::string mod = rest.substr(0, plus);
    if (strcasecmp(mod.c_str(), "Ctrl") == 0)
      flags |= KC_CTRL;
    else if (strcasecmp(mod.c_str(), "Shift") == 0)
      flags |= KC_SHIFT;
    else if (strcasecmp(mod.c_str(), "Alt") == 0)
      flags |= KC_ALT;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  USHORT vk = 0, ch = 0;
  for (const auto& k : kKeys)
    if (strcasecmp(k.name, rest.c_str()) == 0) vk = k.vk;
  if (!vk) {
    if (rest.size() != 1) return false;
    unsigned char c = static_cast<unsigned char>(rest[0]);
    // A letter with Ctrl or Alt is the key's own letter; Shift makes it upper case.
    ch = static_cast<USHORT>((flags & KC_SHIFT) ? std::toupper(c) : std::tolower(c));
  }
  pmwinlayer::InjectKey(vk, ch, flags);
  pmwinlayer::InjectKey(vk, ch, flags | KC_KEYUP);
  return true;
}

bool IsClass(HWND hwnd, const char* cls) {
  char name[32] = "";
  WinQueryClassName(hwnd, sizeof name, name);
  return std::strcmp(name, cls) == 0;
}

// The screen point of a list item's row, scrolling it into view as a
// person would first (the list's own LM_SETTOPINDEX, what its scroll bar does).
bool ItemPoint(HWND list, LONG index, POINTL& pt) {
  RECTL r{};
  WinQueryWindowRect(list, &r);
  LONG h = std::max<LONG>(1, controls::LineHeight(list));
  LONG rows = std::max<LONG>(1, (r.yTop - r.yBottom - 2 * controls::kBorder) / h);
  LONG top = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, nullptr, nullptr)));
  if (top < 0) top = 0;
  if (index < top || index >= top + rows) {
    WinSendMsg(list, LM_SETTOPINDEX, MPFROMSHORT(std::max<LONG>(0, index - rows / 2)), nullptr);
    top = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, nullptr, nullptr)));
    if (top < 0) top = 0;
  }
  if (index < top || index >= top + rows) return false;
  pt = POINTL{r.xLeft + controls::kBorder + 8, r.yTop - controls::kBorder - (index - top) * h - h / 2};
  return WinMapWindowPoints(list, HWND_DESKTOP, &pt, 1) != FALSE;
}

std::string StepFields(const Step& st) {
  return os2layer::TraceNum("line", st.line) + " " + os2layer::TraceStr("step", st.source.c_str());
}

void TraceStep(const Step& st, HWND hwnd, const POINTL* pt) {
  if (!os2layer::TraceOn()) return;
  std::string f = StepFields(st);
  if (hwnd) f += " " + HexField("hwnd", hwnd);
  if (pt) f += " " + os2layer::TraceNum("x", pt->x) + " " + os2layer::TraceNum("y", pt->y);
  os2layer::Trace("InputScript", f);
}

Outcome Select(Player& p, const Step& st) {
  HWND hwnd = 0;
  POINTL pt{};
  if (!Resolve(st.target, hwnd, pt, p.why)) return Outcome::NotYet;
  HWND list = hwnd;
  if (IsClass(hwnd, "#2")) {
    list = WinWindowFromID(hwnd, CBID_LIST);
    if (!list) {
      p.why = "combo box " + Describe(st.target) + " has no list";
      return Outcome::NotYet;
    }
    if (!WinIsWindowVisible(list)) {
      // Open the list with a click on its drop button, beside the field.
      HWND entry = WinWindowFromID(hwnd, CBID_EDIT);
      RECTL r{}, e{};
      WinQueryWindowRect(hwnd, &r);
      POINTL b{r.xRight - controls::kScrollBarWidth / 2, r.yTop - 8};
      if (entry && WinQueryWindowRect(entry, &e)) {
        POINTL mid{0, (e.yBottom + e.yTop) / 2};
        WinMapWindowPoints(entry, hwnd, &mid, 1);
        b.y = mid.y;
      }
      WinMapWindowPoints(hwnd, HWND_DESKTOP, &b, 1);
      if (!Reachable(hwnd, b, p.why)) return Outcome::NotYet;
      Press(b, 1);
      return Outcome::Again;
    }
  } else if (!IsClass(hwnd, "#7")) {
    p.why = "control " + Describe(st.target) + " is no list";
    return Outcome::NotYet;
  }
  LONG index = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
      list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, LIT_FIRST), MPFROMP(st.text.c_str()))));
  if (index < 0) {
    p.why = "no item \"" + st.text + "\" in " + Describe(st.target);
    return Outcome::NotYet;
  }
  if (list == hwnd && WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(index - 1), nullptr) ==
                          MRFROMSHORT(static_cast<SHORT>(index)) &&
      (controls::ControlStyle(list) & (LS_MULTIPLESEL | LS_EXTENDEDSEL))) {
    TraceStep(st, list, nullptr);  // already chosen: a click would take it back
    return Outcome::Done;
  }
  if (!ItemPoint(list, index, pt) || !Reachable(list, pt, p.why)) {
    if (p.why.empty()) p.why = "item \"" + st.text + "\" cannot be shown";
    return Outcome::NotYet;
  }
  Press(pt, 1);
  TraceStep(st, list, &pt);
  return Outcome::Done;
}

Outcome Play(Player& p, const Step& st) {
  const std::string& v = st.verb;
  HWND hwnd = 0;
  POINTL pt{};
  p.why.clear();
  if (v == "wait") {
    hwnd = FindFrame(st.target.text);
    if (!hwnd) {
      p.why = "no visible window \"" + st.target.text + "\"";
      return Outcome::NotYet;
    }
    TraceStep(st, hwnd, nullptr);
    return Outcome::Done;
  }
  if (v == "click" || v == "dblclick" || v == "hover" || v == "move") {
    if (!Resolve(st.target, hwnd, pt, p.why)) return Outcome::NotYet;
    if (v == "hover" || v == "move")
      pmwinlayer::InjectMouse(pt.x, pt.y, 0, false);
    else
      Press(pt, v == "click" ? 1 : 2, st.button);
    TraceStep(st, hwnd, &pt);
    return Outcome::Done;
  }
  if (v == "press" || v == "release") {
    // Half a click: the button stays down until a release step, so that
    // what a held press shows can be looked at (a snapshot between them).
    if (!Resolve(st.target, hwnd, pt, p.why)) return Outcome::NotYet;
    pmwinlayer::InjectMouse(pt.x, pt.y, 0, false);
    pmwinlayer::InjectMouse(pt.x, pt.y, st.button, v == "press");
    TraceStep(st, hwnd, &pt);
    return Outcome::Done;
  }
  if (v == "drag") {
    POINTL to{};
    HWND end = 0;
    if (!Resolve(st.target, hwnd, pt, p.why)) return Outcome::NotYet;
    if (st.to.kind == Target::Point) {
      to = st.to.pt;
    } else {
      std::vector<HWND> found = Candidates(st.to);
      if (found.empty() || !Centre(found.front(), to)) {
        p.why = "no visible control " + Describe(st.to);
        return Outcome::NotYet;
      }
      end = found.front();
    }
    (void)end;
    pmwinlayer::InjectMouse(pt.x, pt.y, 0, false);
    pmwinlayer::InjectMouse(pt.x, pt.y, 1, true);
    pmwinlayer::InjectMouse((pt.x + to.x) / 2, (pt.y + to.y) / 2, 0, false);
    pmwinlayer::InjectMouse(to.x, to.y, 0, false);
    pmwinlayer::InjectMouse(to.x, to.y, 1, false);
    TraceStep(st, hwnd, &pt);
    return Outcome::Done;
  }
  if (v == "check" || v == "uncheck") {
    if (!Resolve(st.target, hwnd, pt, p.why)) return Outcome::NotYet;
    LONG want = v == "check" ? 1 : 0;
    LONG state = LONGFROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, nullptr, nullptr));
    if (p.phase > 0) {
      if (state == want) {
        TraceStep(st, hwnd, &pt);
        return Outcome::Done;
      }
      // A three-state box goes through its middle state: click again, a few times at most.
      if (p.phase > 3) {
        p.why = "control " + Describe(st.target) + " does not become " + (want ? "checked" : "unchecked");
        return Outcome::NotYet;
      }
    } else if (state == want) {
      TraceStep(st, hwnd, &pt);
      return Outcome::Done;
    }
    Press(pt, 1);
    return Outcome::Again;
  }
  if (v == "type") {
    for (unsigned char c : st.text) {
      pmwinlayer::InjectKey(0, c, 0);
      pmwinlayer::InjectKey(0, c, KC_KEYUP);
    }
    TraceStep(st, WinQueryFocus(HWND_DESKTOP), nullptr);
    return Outcome::Done;
  }
  if (v == "key") {
    if (!Key(st.text)) Fail(&st, "no key \"" + st.text + "\"", pmwinlayer::kInputScriptExit);
    TraceStep(st, WinQueryFocus(HWND_DESKTOP), nullptr);
    return Outcome::Done;
  }
  if (v == "select") return Select(p, st);
  if (v == "close") {
    hwnd = FindFrame(st.target.text);
    if (!hwnd) {
      p.why = "no visible window \"" + st.target.text + "\"";
      return Outcome::NotYet;
    }
    // As a person does: a double click on the system menu closes the frame.
    HWND menu = WinWindowFromID(hwnd, FID_SYSMENU);
    if (menu && WinIsWindowVisible(menu) && Centre(menu, pt) && Reachable(menu, pt, p.why)) {
      Press(pt, 2);
      TraceStep(st, hwnd, &pt);
    } else {
      if (!ReceivesInput(hwnd)) {
        p.why = "window \"" + st.target.text + "\" is disabled";
        return Outcome::NotYet;
      }
      WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
      TraceStep(st, hwnd, nullptr);
    }
    return Outcome::Done;
  }
  if (v == "snapshot") {
    const char* dir = std::getenv("OS2_SNAPSHOT_DIR");
    if (!dir || !*dir) Fail(&st, "OS2_SNAPSHOT_DIR is not set", pmwinlayer::kInputScriptExit);
    hwnd = ActiveTop();
    if (!hwnd) {
      p.why = "no visible window";
      return Outcome::NotYet;
    }
    std::string path = std::string(dir) + "/" + st.text + ".png";
    if (!pmwinlayer::WriteSnapshot(hwnd, path.c_str()))
      Fail(&st, "cannot write \"" + path + "\"", pmwinlayer::kInputScriptExit);
    TraceStep(st, hwnd, nullptr);
    return Outcome::Done;
  }
  if (v == "sleep") {
    if (Clock::now() - p.since < std::chrono::milliseconds(st.ms)) return Outcome::NotYet;
    TraceStep(st, 0, nullptr);
    return Outcome::Done;
  }
  return Outcome::Done;
}

}  // namespace

bool PlayScript(Queue&) {
  Player& p = ThePlayer();
  std::unique_lock<std::mutex> lock(p.mutex);
  if (!p.loaded) Load(p);
  p.busy = false;
  if (p.playing || p.next >= p.steps.size()) return false;
  p.playing = true;
  const Step st = p.steps[p.next];
  if (!p.started) {
    p.started = true;
    p.phase = 0;
    p.since = Clock::now();
  }
  // The step's own sends may run other code of the program: not under the lock.
  lock.unlock();
  Outcome o = Play(p, st);
  lock.lock();
  p.playing = false;
  if (o == Outcome::NotYet) {
    long limit = st.verb == "sleep" ? st.ms + p.timeoutMs : p.timeoutMs;
    if (Clock::now() - p.since > std::chrono::milliseconds(limit)) {
      std::string dialog = OpenModalDialog();
      Fail(&st,
           p.why + " within " + std::to_string(p.timeoutMs) + " ms" +
               (dialog.empty() ? std::string() : "; the open dialog is " + dialog),
           pmwinlayer::kInputTimeoutExit);
    }
    return false;
  }
  p.busy = true;
  if (o == Outcome::Again) {
    ++p.phase;
    return true;
  }
  ++p.next;
  p.started = false;
  if (p.next == p.steps.size() && os2layer::TraceOn())
    os2layer::Trace("InputScript", os2layer::TraceNum("steps", static_cast<long long>(p.steps.size())) + " done=1");
  return true;
}

int ScriptWait() {
  Player& p = ThePlayer();
  std::lock_guard<std::mutex> g(p.mutex);
  // The input a step gave is routed on the loop's next turn: no sleep before it.
  if (p.busy) return 0;
  if (!p.loaded || p.next >= p.steps.size()) return -1;
  // Look again soon: the step's target may appear without a message to this queue.
  return 10;
}

}  // namespace pmwin
