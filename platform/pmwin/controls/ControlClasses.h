// Inside the window manager only: what the standard control classes share:
// their registration, the window word that holds each control's state,
// notifying the owner, window text through WM_SETWINDOWPARAMS and
// WM_QUERYWINDOWPARAMS, and the text buffer with a selection that the
// entry field and the multi-line edit edit.
#ifndef PMWIN_CONTROLS_INTERNAL_H
#define PMWIN_CONTROLS_INTERNAL_H

#include <algorithm>
#include <string>
#include <vector>

#include "pmgpi.h"
#include "pmwin.h"

namespace pmwin {
// The trace line of a change a person sees (VisibleTrace.cpp, PmWinInternal.h).
void TraceVisibleChange(const char* call, HWND hwnd, const std::string& fields, bool showing);
}  // namespace pmwin

namespace pmwin::controls {

// Window words of a standard control: QWL_USER (0) stays the application's,
// the control's own state is behind it.
constexpr LONG kStateWord = 4;
constexpr ULONG kWindowData = 8;

template <typename T>
T* StateOf(HWND hwnd) {
  return static_cast<T*>(WinQueryWindowPtr(hwnd, kStateWord));
}

// WM_CREATE: the control's state, new, behind its window words.
template <typename T>
T* NewState(HWND hwnd) {
  T* state = new T;
  WinSetWindowPtr(hwnd, kStateWord, state);
  return state;
}

// WM_DESTROY: the control's state goes with its window.
template <typename T>
MRESULT FreeState(HWND hwnd, T* state) {
  delete state;
  WinSetWindowPtr(hwnd, kStateWord, nullptr);
  return nullptr;
}

// The classes the layer registers in every process ("#3", "#6" ...).
struct StandardClass {
  const char* name;
  PFNWP proc;
  ULONG style;  // class style: those with children clip them
};
const std::vector<StandardClass>& StandardClasses();

MRESULT EXPENTRY ButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY StaticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY EntryFieldProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY MultiLineEditProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ListBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ComboBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ScrollBarProc(HWND, ULONG, MPARAM, MPARAM);

USHORT ControlId(HWND hwnd);
ULONG ControlStyle(HWND hwnd);
bool HasStyle(HWND hwnd, ULONG bits);

// The siblings of a control in dialog order (its parent's children from the
// top of the z-order), and the ones of its group: from the nearest sibling
// at or before it with WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> DialogOrder(HWND parent);
std::vector<HWND> GroupOf(HWND hwnd);

// WM_CONTROL to the owner, sent: mp1 = (id, code), mp2 as given (the
// control's window for most notifications). No owner: nothing.
MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM mp2);
inline MRESULT NotifyOwner(HWND hwnd, USHORT code) {
  return NotifyOwner(hwnd, code, MPFROMHWND(hwnd));
}

// The text WinDefWindowProc keeps for the window (what other processes
// see), and keeping a new one there.
std::string DefaultText(HWND hwnd);
void KeepDefaultText(HWND hwnd, const std::string& text);

// WM_SETWINDOWPARAMS: the new text when the parameters carry one.
bool TextOfParams(MPARAM mp1, std::string& text);
// WM_QUERYWINDOWPARAMS answered from a control's own text.
MRESULT AnswerTextQuery(MPARAM mp1, const std::string& text);

// Sizes of the platform's look: the 3D border of lists and fields, and
// the width of a vertical scroll bar.
constexpr LONG kBorder = 2;
constexpr LONG kScrollBarWidth = 16;

// Metrics of the controls' text (the default face of a presentation
// space): the height of a line and the width of a piece of text, in pels.
LONG LineHeight(HWND hwnd);
LONG TextWidth(HWND hwnd, const char* text, size_t length);
// The character boundary (0 to count) nearest to x, in pels from where the
// text starts: where a click puts the cursor.
LONG NearestBoundary(HWND hwnd, const char* text, LONG count, LONG x);

// A caption as it shows: without its "~" marks ("~~" shows one "~"); pos
// gets where the mnemonic character is (npos: none).
std::string WithoutMnemonic(const std::string& s, size_t* pos = nullptr);

// The answer to WM_MATCHMNEMONIC of a control that shows its text with a
// mnemonic: whether ch is the letter after its "~", in either case.
BOOL MatchesMnemonic(HWND hwnd, USHORT ch);

// The font's ascent and descent (the baseline lies descent above a line's bottom).
LONG FontAscent();
LONG FontDescent();

// Painting a control in the platform's look: WinBeginPaint on creation,
// WinEndPaint on destruction; colours are RGB values (Sys() gives a system
// colour's); rectangles exclusive at right and top.
class Painter {
 public:
  explicit Painter(HWND hwnd);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  HPS hps() const { return hps_; }
  const RECTL& bounds() const { return bounds_; }
  // What needs painting (within bounds()).
  const RECTL& update() const { return update_; }
  static LONG Sys(LONG sysColor);

  void fill(const RECTL& r, LONG rgb);
  // A frame one pel wide: top and left edges in one colour, bottom and right in another.
  void frame(const RECTL& r, LONG topLeft, LONG bottomRight);
  // The 3D border: `width` pels, raised (light above and left) or sunken;
  // answers the rectangle inside it.
  RECTL bevel(const RECTL& r, LONG width, bool raised);
  // The sunken border of a white field on a dialog, two pels: it shows on
  // every side, also where the field's white meets it; answers the inside.
  RECTL sunken(const RECTL& r);
  // A dotted frame (the keyboard focus).
  void focusFrame(const RECTL& r, LONG rgb);
  void line(LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb);
  // Text with its baseline at y.
  void text(LONG x, LONG y, const char* s, size_t n, LONG rgb);
  // Text in a rectangle: aligned (kLeft ...), broken into lines at blanks
  // with kWordBreak, "~" marking an underlined mnemonic with kMnemonic.
  enum : ULONG {
    kLeft = 0, kCenter = 1, kRight = 2, kTop = 0, kVCenter = 4, kBottom = 8,
    kWordBreak = 16, kMnemonic = 32
  };
  void textIn(const RECTL& r, const std::string& s, ULONG flags, LONG rgb);

 private:
  HWND hwnd_;
  HPS hps_ = 0;
  RECTL bounds_{};
  RECTL update_{};
};

// A control's colour: its presentation parameter (PP_BACKGROUNDCOLOR,
// PP_FOREGROUNDCOLOR), its own or a parent's, else the system colour.
LONG PresColor(HWND hwnd, ULONG id, LONG sysColor);
// The text colour: the foreground parameter, or the disabled text colour
// for a disabled control.
LONG InkColor(HWND hwnd, LONG sysColor);

// The height of a combo box's field (its entry field, the drop button).
LONG ComboFieldHeight();

// Invalidates the whole control so that it paints again.
void Repaint(HWND hwnd);

// The parts of a WM_CHAR.
struct Key {
  USHORT fs;  // KC_*
  USHORT ch;  // character (KC_CHAR)
  USHORT vk;  // virtual key (KC_VIRTUALKEY), else 0
  bool down() const { return !(fs & KC_KEYUP); }
  bool shift() const { return (fs & KC_SHIFT) != 0; }
  bool ctrl() const { return (fs & KC_CTRL) != 0; }
  bool alt() const { return (fs & KC_ALT) != 0; }
  // A character to type: printable, without Ctrl or Alt.
  bool typed() const { return (fs & KC_CHAR) && ch >= 0x20 && ch != 0x7F && !ctrl() && !alt(); }
};
Key KeyOf(MPARAM mp1, MPARAM mp2);

// A control takes the release of each key whose press it took, and leaves
// the others' releases, like their presses, to its owner.
class TakenKeys {
 public:
  // For a WM_CHAR: a press goes to `press` (true: taken); a release is
  // taken when its press was.
  template <typename F>
  bool handle(const Key& k, F&& press) {
    ULONG id = k.vk ? k.vk : 0x10000u | static_cast<ULONG>(k.ch & 0xFF);
    auto it = std::find(down_.begin(), down_.end(), id);
    if (!k.down()) {
      if (it == down_.end()) return false;
      down_.erase(it);
      return true;
    }
    if (!press()) return false;
    if (it == down_.end()) down_.push_back(id);
    return true;
  }

 private:
  std::vector<ULONG> down_;
};

// A text with an anchor and a cursor (the selection lies between them) and
// a limit on its length; positions count characters.
class EditBuffer {
 public:
  const std::string& text() const { return text_; }
  LONG length() const { return static_cast<LONG>(text_.size()); }
  LONG anchor() const { return anchor_; }
  LONG cursor() const { return cursor_; }
  LONG selMin() const { return anchor_ < cursor_ ? anchor_ : cursor_; }
  LONG selMax() const { return anchor_ < cursor_ ? cursor_ : anchor_; }
  bool hasSelection() const { return anchor_ != cursor_; }
  LONG limit() const { return limit_; }

  // Cuts a longer text to the new limit; true when the text changed.
  bool setLimit(LONG limit);
  // Replaces the whole text (cut to the limit); the selection collapses to 0.
  // True when the text differs from before.
  bool setText(const std::string& text);
  // Both ends clamped to the text.
  void select(LONG anchor, LONG cursor);
  // Moves the cursor; extend keeps the anchor, else the selection collapses.
  void moveTo(LONG pos, bool extend);
  // Puts s in place of the selection, as much of it as the limit allows;
  // returns the characters inserted (cut tells whether some did not fit).
  LONG replaceSelection(const std::string& s, bool* cut = nullptr);
  // Deletes the selection, else the character before or after the cursor.
  bool deleteBack();
  bool deleteForward();
  bool deleteRange(LONG from, LONG count);
  // Word boundaries for Ctrl+Left and Ctrl+Right.
  LONG wordLeft(LONG pos) const;
  LONG wordRight(LONG pos) const;

 private:
  LONG clamp(LONG pos) const;
  std::string text_;
  LONG anchor_ = 0;
  LONG cursor_ = 0;
  LONG limit_ = 0x7FFFFFFF;
};

// Backspace (VK_BACKSPACE) or Delete (VK_DELETE) in an editable text: the
// selection, else the character before or after the cursor. A read-only
// text keeps its text. True when the text changed.
bool DeleteKey(EditBuffer& b, USHORT vk, bool readOnly);

}  // namespace pmwin::controls

#endif
