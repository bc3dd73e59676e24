// The standard controls of the class library.
#include "spcc/StdCtrls.h"

#include <algorithm>
#include <cstring>

#include "os2trace.h"
#include "spcc/HeaderCtrls.h"

namespace spcc {

namespace {

// Implements the standard controls on top of native PM windows. Each SPCC_DEFINE_CLASS block
// publishes properties, SetupComponent sets default bounds and flags, CreateParams picks window
// class and style, and Notify or WndProc turns control notifications into events. Most windowed
// controls keep their state in fields while there is no handle and ask the window once there is
// one. CreateWnd pushes the fields into a new window and DestroyWnd copies the window's state
// back, so the state survives re-creation. List and combo boxes share the item helpers here, and
// items read with a form pass through a separate list that Loaded takes over.
void CheckIndex(int i, int n) {
  if (i < 0 || i >= n) throw rtl::EListError("List index out of bounds (" + std::to_string(i) + ")");
}

// Item handling the list box and the combo box share; their items differ
// only in what each keeps beside text, value and object.

// Where a new text goes: at the end, or after its equals when sorted.
template <class Items>
int AddPosition(const Items& items, bool sorted, const ShortString& Text) {
  // When not sorted, the new text goes at the end. When sorted, it goes after every item that
  // rtl::CompareTextAscii puts at or before it, so equal texts keep their order of addition.
  // Example: adding "c" to "a","b","d" stops at "d" and gives 2; adding "b" to the same list also
  // gives 2, after the existing "b".
  int at = static_cast<int>(items.size());
  if (sorted) {
    at = 0;
    while (at < static_cast<int>(items.size()) &&
           rtl::CompareTextAscii(items[static_cast<size_t>(at)].text.view(), Text.view()) <= 0)
      ++at;
  }
  return at;
}

// Throws rtl::EListError through CheckIndex for an index outside 0..size-1. Otherwise it returns a
// reference, so callers can change the item in place, and constness follows the items passed.
template <class Items>
auto& ItemAt(Items& items, int Index) {
  CheckIndex(Index, static_cast<int>(items.size()));
  return items[static_cast<size_t>(Index)];
}

// Uses exact ShortString equality, unlike the sorted insert's comparison, and returns the first
// match or -1.
template <class Items>
int IndexOfText(const Items& items, const ShortString& Text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].text == Text) return static_cast<int>(i);
  return -1;
}

// The items as a string list, kept in View (made on first use).
template <class Items>
const TStringList* ItemsView(TStringList*& View, const Items& items) {
  // The view is rebuilt from the items on every call, so earlier changes made to it are lost. It
  // carries only text and object, not value.
  if (!View) View = new TStringList;
  View->Clear();
  for (const auto& it : items) View->AddObject(it.text, it.object);
  return View;
}

// The published Items: the form reader fills ReadItems; the writer gets the items.
template <class C>
TStringList* PublishedItems(const C& Control, TStringList* ReadItems) {
  // While the form is being read, the reader gets ReadItems to fill. Otherwise ReadItems is first
  // overwritten with the control's current items, so the writer sees them.
  if (Control.ComponentState() & csReading) return ReadItems;
  ReadItems->Assign(*Control.Items());
  return ReadItems;
}

// Items read with the form replace the control's.
template <class C>
void TakeOverReadItems(C& Control, TStringList* ReadItems) {
  // An empty read list leaves the control's items as they are. Otherwise the control is cleared
  // and refilled through Add, so sorting applies. The read list is then emptied so it does not
  // hold the items a second time.
  if (!ReadItems->Count()) return;
  Control.Clear();
  for (int i = 0; i < ReadItems->Count(); ++i) Control.Add(ReadItems->Get(i));
  ReadItems->Clear();
}


// Texts of the kinds of TBitBtn.
struct KindInfo {
  const char* caption;
  TModalResult result;
};
// Indexed by TBitBtnKind in the order of the published Kind names; '~' marks the mnemonic letter,
// as TLabel reads it. The bkCustom entry is never applied.
const KindInfo kKinds[] = {{"", mrNone},          {"~OK", mrOK},         {"~Cancel", mrCancel},
                           {"~Help", mrNone},     {"~Yes", mrYes},       {"~No", mrNo},
                           {"~Close", mrNone},    {"~Abort", mrAbort},   {"~Retry", mrRetry},
                           {"~Ignore", mrIgnore}, {"~All", mrNone}};

}  // namespace

// ---- TButton ----------------------------------------------------------------------

SPCC_DEFINE_CLASS(TButton) {}

void TButton::SetupComponent() {
  inherited::SetupComponent();
  // A new button is 80 by 30 and reachable with Tab.
  SetBounds(0, 0, 80, 30);
  SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WinClass = "#3";
  // Style is assigned rather than or-ed, replacing the base class's bits. BS_DEFAULT follows
  // Default only when the window is created.
  Params.Style = BS_PUSHBUTTON | (Default() ? BS_DEFAULT : 0);
}

void TButton::Notify(TMessage& Msg) {
  // A click runs Click whether it comes as WM_COMMAND or as a BN_CLICKED control notification.
  if (Msg.Msg == WM_COMMAND || (Msg.Msg == WM_CONTROL && SHORT2FROMMP(Msg.Param1) == BN_CLICKED)) Click();
}

SPCC_DEFINE_CLASS(TBitBtn) {
  // The name order must match both TBitBtnKind and kKinds, since SetKind indexes the table with
  // the value.
  b.Enum("Kind", {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry",
                  "bkIgnore", "bkAll"},
         &TBitBtn::Kind, &TBitBtn::SetKind)
      .Default(0);
}

void TBitBtn::SetKind(TBitBtnKind v) {
  kind_ = v;
  // bkCustom, and values past the table, change only the kind and leave the caption and modal
  // result as they are.
  if (v == bkCustom || static_cast<size_t>(v) >= sizeof kKinds / sizeof kKinds[0]) return;
  SetCaption(kKinds[v].caption);
  SetModalResult(kKinds[v].result);
  // OK and Yes make the button the default button; Cancel and No make it the cancel button.
  if (v == bkOK || v == bkYes) SetDefault(true);
  if (v == bkCancel || v == bkNo) SetCancel(true);
}

void TBitBtn::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // With BS_NOPOINTERFOCUS a mouse click on a Help button leaves the focus where it was.
  if (kind_ == bkHelp) Params.Style |= BS_NOPOINTERFOCUS;
}

void TBitBtn::Click() {
  TForm* f = ParentForm();
  // Help sends WM_HELP to the form's frame with the button's window id (0 without a handle) and
  // then runs OnClick only. It skips the inherited Click and so sets no modal result.
  if (kind_ == bkHelp) {
    if (f && f->Frame())
      WinSendMsg(f->Frame(), WM_HELP, MPFROM2SHORT(Handle() ? WinQueryWindowUShort(Handle(), QWS_ID) : 0, 0xFFFF),
                 MPFROMLONG(HLPM_WINDOW));
    OnClick(this);
    return;
  }
  // Close runs OnClick and then closes the form. Other kinds, and Close with no parent form, go
  // through the inherited Click.
  if (kind_ == bkClose && f) {
    OnClick(this);
    f->Close();
    return;
  }
  inherited::Click();
}

// ---- TCheckBox ---------------------------------------------------------------------

SPCC_DEFINE_CLASS(TCheckBox) {
  b.Boolean("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
}

void TCheckBox::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(0, 0, 120, 20);
  SetTabStop(true);
  SetParentColor(true);
}

void TCheckBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WinClass = "#3";
  // An auto check box toggles its own check on a click; Notify only reads the result.
  Params.Style = BS_AUTOCHECKBOX;
}

void TCheckBox::CreateWnd() {
  inherited::CreateWnd();
  // A new window starts unchecked, so it is given the state kept in checked_.
  WinSendMsg(Handle(), BM_SETCHECK, MPFROMLONG(checked_ ? 1 : 0), nullptr);
}

void TCheckBox::DestroyWnd() {
  // Read while the handle still exists, so checked_ keeps what the user last set.
  checked_ = Checked();
  inherited::DestroyWnd();
}

bool TCheckBox::Checked() const {
  // With a window the window is asked, and any reply other than 1 counts as unchecked; without one
  // the field is used.
  if (Handle()) return LONGFROMMR(WinSendMsg(Handle(), BM_QUERYCHECK, nullptr, nullptr)) == 1;
  return checked_;
}

void TCheckBox::SetChecked(bool v) {
  checked_ = v;
  if (Handle()) WinSendMsg(Handle(), BM_SETCHECK, MPFROMLONG(v ? 1 : 0), nullptr);
}

void TCheckBox::Notify(TMessage& Msg) {
  if (Msg.Msg == WM_CONTROL && SHORT2FROMMP(Msg.Param1) == BN_CLICKED) {
    // The window has already toggled itself. The field is refreshed before Click so handlers read
    // the new state.
    checked_ = Checked();
    Click();
  }
}

// ---- TRadioGroup --------------------------------------------------------------------

SPCC_DEFINE_CLASS(TRadioGroup) {
  b.Strings("Items", &TRadioGroup::Items);
  // -1 means no button is checked.
  b.Integer("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
  b.Event("OnChange", &TRadioGroup::OnChange);
}

TRadioGroup::~TRadioGroup() { delete items_; }

void TRadioGroup::SetupComponent() {
  inherited::SetupComponent();
  // items_ exists only after SetupComponent, and the destructor deletes it.
  items_ = new TStringList;
  SetBounds(0, 0, 150, 100);
  SetParentColor(true);
}

void TRadioGroup::SetItemIndex(int v) {
  // The index is stored even with no buttons or out of range. Every button is set, and only the
  // one at v is checked, so -1 or a value past the end checks none. OnChange is not raised here.
  itemIndex_ = v;
  for (size_t i = 0; i < buttons_.size(); ++i)
    WinSendMsg(buttons_[i], BM_SETCHECK, MPFROMLONG(static_cast<int>(i) == v ? 1 : 0), nullptr);
}

void TRadioGroup::ItemsChanged() {
  // Rebuilds every button from Items. Without a window it only drops the old ones, and CreateWnd
  // calls it again once there is one.
  for (HWND h : buttons_) WinDestroyWindow(h);
  buttons_.clear();
  if (!Handle()) return;
  for (int i = 0; i < items_->Count(); ++i) {
    // Only the first button starts a group and takes the tab stop, so Tab reaches the buttons once
    // as a group.
    ULONG style = BS_AUTORADIOBUTTON | WS_VISIBLE | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
    // The window id is the position plus 1, which WndProc turns back into the index. The 10 by 10
    // size is replaced by Layout. The group is both parent and owner, so the buttons'
    // notifications come to its WndProc.
    HWND h = WinCreateWindow(Handle(), WC_BUTTON, items_->Get(i).c_str(), style, 0, 0, 10, 10, Handle(), HWND_BOTTOM,
                             static_cast<ULONG>(i + 1), nullptr, nullptr);
    buttons_.push_back(h);
  }
  Layout();
  // Checks the stored index on the new buttons.
  SetItemIndex(itemIndex_);
}

void TRadioGroup::Layout() {
  if (buttons_.empty()) return;
  // PM's y runs up from the bottom, so the buttons go downward from 20 below the top, each row at
  // least 16 high. Example: Height 100 with 3 buttons gives step max(16, 72/3) = 24, and the
  // buttons sit at y 56, 32 and 8, 24 high at x 8.
  int32_t top = Height() - 20, step = std::max<int32_t>(16, (Height() - 28) / static_cast<int32_t>(buttons_.size()));
  for (size_t i = 0; i < buttons_.size(); ++i)
    WinSetWindowPos(buttons_[i], 0, 8, top - static_cast<int32_t>(i + 1) * step, Width() - 16, step, SWP_MOVE | SWP_SIZE);
}

void TRadioGroup::CreateWnd() {
  inherited::CreateWnd();
  // The buttons need the group's window as parent, so they are made after it.
  ItemsChanged();
}

void TRadioGroup::Resize() {
  // The buttons are placed again for the new size before the base class handles it.
  Layout();
  inherited::Resize();
}

void TRadioGroup::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  c->FillRect(rec, Color());
  int32_t th = c->TextHeight("W");
  // The border's top edge sits half a text height below the top, so the caption drawn at Height
  // minus th straddles it. The caption is drawn with the control's color as brush.
  c->ShadowedBorder(Rect(2, 2, Width() - 2, Height() - th / 2), clBtnShadow, clBtnHighlight);
  if (!Caption().empty()) {
    c->Brush.Color = Color();
    c->Pen.Color = PenColor();
    c->TextOut(8, Height() - th, Caption().view());
  }
}

void TRadioGroup::WndProc(TMessage& Msg) {
  if (Msg.Msg == WM_CONTROL && SHORT2FROMMP(Msg.Param1) == BN_CLICKED) {
    // Button ids are positions plus 1, so id 1 is item 0. OnChange fires only when the index
    // changes. Click runs on every click, and the message is marked handled so the base class does
    // not see it.
    int i = static_cast<int>(SHORT1FROMMP(Msg.Param1)) - 1;
    if (i != itemIndex_) {
      itemIndex_ = i;
      OnChange(this);
    }
    Click();
    Msg.Handled = true;
    return;
  }
  inherited::WndProc(Msg);
}

// ---- TGroupBox ---------------------------------------------------------------------

SPCC_DEFINE_CLASS(TGroupBox) {}

void TGroupBox::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(0, 0, 150, 100);
  SetParentColor(true);
}

void TGroupBox::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  c->FillRect(rec, Color());
  int32_t th = c->TextHeight("W");
  // Same drawing as TRadioGroup, with the border inset by 1 instead of 2.
  c->ShadowedBorder(Rect(1, 1, Width() - 1, Height() - th / 2), clBtnShadow, clBtnHighlight);
  if (!Caption().empty()) {
    c->Brush.Color = Color();
    c->Pen.Color = PenColor();
    c->TextOut(8, Height() - th, Caption().view());
  }
}

// ---- TLabel ------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TLabel) {
  b.Component<TControl>("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
  b.Boolean("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
}

void TLabel::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(0, 0, 100, 20);
  SetParentColor(true);
}

void TLabel::SetFocusControl(TControl* c) {
  // The free notification moves from the old target to the new one, so Notification can drop the
  // pointer when the target is destroyed.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = c;
  if (c) c->FreeNotification(this);
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Clears the reference when the target is removed, so FocusTarget and WndProc never reach it.
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// The focus passes through chained labels: a label pointing at another label ends at that label's
// target, or at the label itself when there is none.
TControl* TLabel::FocusTarget() { return focusControl_ ? focusControl_->FocusTarget() : this; }

void TLabel::WndProc(TMessage& Msg) {
  switch (Msg.Msg) {
    case WM_QUERYDLGCODE:
      // A static: the dialog manager gives it the focus only on its
      // mnemonic, and it passes it on to its target (without one, the
      // dialog manager picks the control after it).
      Msg.Result = MRFROMLONG(DLGC_STATIC);
      Msg.Handled = true;
      return;
    case WM_MATCHMNEMONIC: {
      // Only the first tilde counts. The letter after it is compared with the key without regard
      // to case, and a caption with no tilde, or ending in one, never matches.
      char ch = static_cast<char>(SHORT1FROMMP(Msg.Param1));
      const std::string& s = Caption().str();
      size_t t = s.find('~');
      bool match = t != std::string::npos && t + 1 < s.size() && std::toupper(static_cast<unsigned char>(s[t + 1])) ==
                                                                      std::toupper(static_cast<unsigned char>(ch));
      Msg.Result = MRFROMLONG(match ? TRUE : FALSE);
      Msg.Handled = true;
      return;
    }
    case WM_SETFOCUS:
      // Its target, or back where the focus was when the target cannot take it.
      if (SHORT1FROMMP(Msg.Param2) && focusControl_) {
        if (focusControl_->CanFocus())
          focusControl_->SetFocus();
        else
          WinSetFocus(HWND_DESKTOP, HWNDFROMMP(Msg.Param1));
        Msg.Handled = true;
        return;
      }
      break;
    default:
      break;
  }
  inherited::WndProc(Msg);
}

void TLabel::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  c->FillRect(rec, Color());
  const std::string& s = Caption().str();
  LONG fore = ColorToRGB(PenColor()), back = ColorToRGB(Color());
  RECTL r{0, 0, Width(), Height()};
  if (!wordWrap_) {
    // A length of -1 lets WinDrawText take the whole null-terminated caption, drawn on one line
    // with the mnemonic underlined.
    WinDrawText(c->Handle(), -1, s.c_str(), &r, fore, back, DT_LEFT | DT_TOP | DT_MNEMONIC);
    return;
  }
  // One line at a time, as many whole words as fit.
  int32_t lh = c->TextHeight("W");
  size_t at = 0;
  // Each pass draws one line at the top of the rectangle and moves the top down a line height. The
  // loop stops when all text is drawn, when the rectangle is used up, or when nothing more fits.
  while (at < s.size() && r.yTop > 0) {
    // With DT_WORDBREAK the reply is the number of characters drawn, ending at a word. Spaces
    // after it are skipped so the next line does not begin with one.
    LONG n = WinDrawText(c->Handle(), static_cast<LONG>(s.size() - at), s.c_str() + at, &r, fore, back,
                         DT_LEFT | DT_TOP | DT_MNEMONIC | DT_WORDBREAK);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
    while (at < s.size() && s[at] == ' ') ++at;
    r.yTop -= lh;
  }
}

// ---- TEdit --------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TEdit) {
  b.String("Text", [](const TEdit& e) { return e.Text(); }, [](TEdit& e, const ShortString& v) { e.SetText(v); });
  // The limit is kept as int32_t but reaches the window cut to 16 bits.
  b.Integer("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(255);
  b.Boolean("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
  b.Boolean("NumbersOnly", &TEdit::NumbersOnly, &TEdit::SetNumbersOnly).Default(false);
  b.Event("OnChange", &TEdit::OnChange);
  // The content is Text, so the inherited Caption is not published.
  b.Unpublish("Caption");
}

void TEdit::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(0, 0, 120, 24);
  SetTabStop(true);
  SetColor(clEntryField);
}

void TEdit::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WinClass = "#6";
  // Style is replaced, not or-ed; ES_READONLY follows readOnly_ only at creation, and SetReadOnly
  // handles later changes.
  Params.Style = ES_MARGIN | ES_AUTOSCROLL | (readOnly_ ? ES_READONLY : 0);
  // The text limit goes in the entry field's creation data. Later changes go through
  // EM_SETTEXTLIMIT in SetMaxLength.
  ENTRYFDATA d{sizeof(ENTRYFDATA), static_cast<USHORT>(maxLength_), 0, 0};
  Params.CtlData.resize(sizeof d);
  std::memcpy(Params.CtlData.data(), &d, sizeof d);
}

void TEdit::CreateWnd() {
  inherited::CreateWnd();
  // quiet_ makes Notify ignore the EN_CHANGE this causes, so loading the stored text into a new
  // window raises no OnChange.
  quiet_ = true;  // the window takes the text it already had
  WinSetWindowText(Handle(), text_.c_str());
  quiet_ = false;
}

void TEdit::DestroyWnd() {
  // Read while the handle exists, so a re-created window gets what the user typed.
  text_ = Text();
  inherited::DestroyWnd();
}

ShortString TEdit::Text() const {
  if (!Handle()) return text_;
  // Reads into a zeroed 256-byte buffer, so window text beyond 255 characters is cut.
  char buf[256] = {};
  WinQueryWindowText(Handle(), sizeof buf, buf);
  return ShortString(buf);
}

void TEdit::SetText(const ShortString& v) {
  // With a window, OnChange comes from the window's EN_CHANGE. Without one, Change runs directly,
  // so OnChange fires either way.
  text_ = v;
  if (Handle())
    WinSetWindowText(Handle(), v.c_str());
  else
    Change();
}

void TEdit::SetMaxLength(int32_t v) {
  maxLength_ = v;
  // The same 16-bit cut as the creation data.
  if (Handle()) WinSendMsg(Handle(), EM_SETTEXTLIMIT, MPFROMSHORT(static_cast<USHORT>(v)), nullptr);
}

void TEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  if (Handle()) WinSendMsg(Handle(), EM_SETREADONLY, MPFROMLONG(v), nullptr);
}

void TEdit::SelectAll() {
  // Selects from 0 to the text's length; without a window it does nothing.
  if (Handle()) WinSendMsg(Handle(), EM_SETSEL, MPFROM2SHORT(0, static_cast<USHORT>(Text().length())), nullptr);
}

void TEdit::KeyPress(char& Key) {
  // Printable characters other than digits become 0 before the base class sees the key, so '-' and
  // '.' are blocked too. Characters below space, such as backspace, still pass.
  if (numbersOnly_ && static_cast<unsigned char>(Key) >= ' ' && (Key < '0' || Key > '9')) Key = 0;
  inherited::KeyPress(Key);
}

void TEdit::Notify(TMessage& Msg) {
  // quiet_ mutes every notification, focus ones included, and messages other than WM_CONTROL are
  // ignored.
  if (Msg.Msg != WM_CONTROL || quiet_) return;
  switch (SHORT2FROMMP(Msg.Param1)) {
    case EN_CHANGE: Change(); break;
    case EN_SETFOCUS: DoEnter(); break;
    case EN_KILLFOCUS: DoExit(); break;
    default: break;
  }
}

void TEdit::Change() { OnChange(this); }

// ---- TMemo ----------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TMemo) {
  b.Strings("Lines", &TMemo::Lines);
  b.Boolean("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
  // Word wrap is on by default, unlike TLabel.
  b.Boolean("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
  b.Boolean("BorderVisible", &TMemo::BorderVisible, &TMemo::SetBorderVisible).Default(true);
  b.Event("OnChange", &TMemo::OnChange);
  b.Unpublish("Caption");
}

TMemo::~TMemo() {
  // The window is destroyed while lines_ still exists, because DestroyWnd copies the window's text
  // into it.
  if (Handle()) DestroyHandle();
  delete lines_;
}

void TMemo::SetupComponent() {
  inherited::SetupComponent();
  // lines_ holds the text while there is no window, and the destructor deletes it.
  lines_ = new TStringList;
  SetBounds(0, 0, 185, 90);
  SetTabStop(true);
  SetColor(clEntryField);
}

void TMemo::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WinClass = "#10";
  // Every flag here applies only at creation; of these, only ReadOnly is sent to a live window, in
  // SetReadOnly.
  Params.Style = (wordWrap_ ? MLS_WORDWRAP : 0) | (border_ ? MLS_BORDER : 0) | (readOnly_ ? MLS_READONLY : 0) |
                 MLS_VSCROLL;
}

std::string TMemo::MemoText() const {
  if (!Handle()) {
    std::string t = lines_->Text();
    // The last two characters are taken as the line end after the last line and dropped. Text
    // shorter than that is kept whole.
    if (t.size() >= 2) t.resize(t.size() - 2);  // no line end after the last line
    return t;
  }
  LONG n = WinQueryWindowTextLength(Handle());
  // Room for the terminator WinQueryWindowText writes; the string is then cut back to the reported
  // length.
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  WinQueryWindowText(Handle(), n + 1, buf.data());
  buf.resize(static_cast<size_t>(n));
  return buf;
}

void TMemo::SetMemoText(const std::string& s) {
  // lines_ is updated even with a window, so the two match until the user edits.
  lines_->SetText(s);
  if (Handle()) WinSetWindowText(Handle(), s.c_str());
}

void TMemo::CreateWnd() {
  inherited::CreateWnd();
  // The import format is set before the text is loaded into the new window.
  WinSendMsg(Handle(), MLM_FORMAT, MPFROMLONG(MLFIE_CFTEXT), nullptr);
  std::string t = lines_->Text();
  if (t.size() >= 2) t.resize(t.size() - 2);
  WinSetWindowText(Handle(), t.c_str());
}

void TMemo::DestroyWnd() {
  // The window's text goes back into lines_ before the window goes, so nothing typed is lost.
  lines_->SetText(MemoText());
  inherited::DestroyWnd();
}

void TMemo::SetReadOnly(bool v) {
  readOnly_ = v;
  if (Handle()) WinSendMsg(Handle(), MLM_SETREADONLY, MPFROMLONG(v), nullptr);
}

void TMemo::Notify(TMessage& Msg) {
  if (Msg.Msg != WM_CONTROL) return;
  switch (SHORT2FROMMP(Msg.Param1)) {
    case MLN_CHANGE: OnChange(this); break;
    case MLN_SETFOCUS: DoEnter(); break;
    case MLN_KILLFOCUS: DoExit(); break;
    default: break;
  }
}

// ---- TListBox ----------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TListBox) {
  // Reading fills readItems_ (taken over in Loaded); writing reads the items.
  b.Strings("Items", [](const TListBox& l) -> TStringList* { return PublishedItems(l, l.readItems_); });
  b.Boolean("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
  b.Boolean("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
  b.Boolean("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect).Default(false);
  b.Enum("Style", {"lbStandard", "lbOwnerdrawFixed"}, &TListBox::Style, &TListBox::SetStyle).Default(0);
  // The property reads the raw field, so 0, meaning the font's height, stays the written default.
  // ItemHeight() would return the resolved height instead.
  b.Integer("ItemHeight", [](const TListBox& l) { return l.itemHeight_; }, &TListBox::SetItemHeight).Default(0);
  b.Boolean("HorzScroll", &TListBox::HorzScroll, &TListBox::SetHorzScroll).Default(false);
  b.Boolean("IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight).Default(false);
  b.Enum("Duplicates", {"dupIgnore", "dupAccept", "dupError"}, &TListBox::Duplicates, &TListBox::SetDuplicates)
      .Default(1);
  b.Event("OnItemFocus", &TListBox::OnItemFocus);
  b.Event("OnItemSelect", &TListBox::OnItemSelect);
  b.Event("OnDrawItem", &TListBox::OnDrawItem);
  b.Event("OnMeasureItem", &TListBox::OnMeasureItem);
  b.Unpublish("Caption");
}

TListBox::~TListBox() {
  // The handle goes first so DestroyWnd can copy the selection into items_ while they still exist.
  // view_ and readItems_ are owned here.
  if (Handle()) DestroyHandle();
  delete view_;
  delete readItems_;
}

void TListBox::SetupComponent() {
  inherited::SetupComponent();
  // Only the read list is made here; the view is made on first use by Items.
  readItems_ = new TStringList;
  SetBounds(0, 0, 120, 100);
  SetTabStop(true);
  SetColor(clEntryField);
}

void TListBox::Loaded() {
  // Read items replace the current ones before the base class finishes loading.
  TakeOverReadItems(*this, readItems_);
  inherited::Loaded();
}

void TListBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WinClass = "#7";
  // The flags apply only at creation.
  Params.Style = (multiSelect_ ? LS_MULTIPLESEL : 0) | (extendedSelect_ ? LS_EXTENDEDSEL : 0) |
                 (style_ == lbOwnerdrawFixed ? LS_OWNERDRAW : 0) | (horzScroll_ ? LS_HORZSCROLL : 0) | LS_NOADJUSTPOS;
}

void TListBox::CreateWnd() {
  inherited::CreateWnd();
  HWND h = Handle();
  quiet_ = true;
  // For owner-drawn lists, OnMeasureItem may change the height for item 0, and that one height is
  // used for every row. quiet_ keeps the notifications caused by filling the window from raising
  // events.
  int32_t ih = ItemHeight();
  if (style_ == lbOwnerdrawFixed) MeasureItem(0, ih);
  WinSendMsg(h, LM_SETITEMHEIGHT, MPFROMSHORT(static_cast<USHORT>(ih)), nullptr);
  for (const Item& it : items_) WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), const_cast<char*>(it.text.c_str()));
  // A selection made while there was no window is the window's now, and
  // reported as a selection of the window would be.
  int first = -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].selected) {
      WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(i)), MPFROMLONG(TRUE));
      if (first < 0) first = static_cast<int>(i);
    }
  // Restores the scroll position kept while there was no window.
  if (top_ > 0) WinSendMsg(h, LM_SETTOPINDEX, MPFROMSHORT(static_cast<USHORT>(top_)), nullptr);
  // An update begun before the window existed still holds, so drawing stays off until the last
  // EndUpdate.
  if (updateCount_ > 0) WinEnableWindowUpdate(h, FALSE);
  quiet_ = false;
  // A selection made with SetSelected while there was no window is reported once, as OnItemFocus
  // for the first selected item, after quiet_ is off.
  if (first >= 0 && pendingSelect_) {
    pendingSelect_ = false;
    ItemFocus(first);
  }
}

void TListBox::DestroyWnd() {
  // The selection and top index are saved into fields before the window goes, so CreateWnd can
  // restore them.
  SyncSelectionFromWindow();
  top_ = TopIndex();
  inherited::DestroyWnd();
}

// Without a window, items_ holds the selection; with one, every query copies the window's
// selection into it. All flags are cleared first. LM_QUERYSELECTION then runs from LIT_FIRST, each
// time from the last index found, until it returns an index outside the list. A single-select list
// stops after the first.
void TListBox::SyncSelectionFromWindow() const {
  if (!Handle()) return;
  auto& self = const_cast<TListBox&>(*this);
  for (auto& it : self.items_) it.selected = false;
  LONG i = LIT_FIRST;
  for (;;) {
    // The reply is read as a signed short, so a negative "none" ends the loop.
    i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(Handle(), LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(i)), nullptr)));
    if (i < 0 || i >= Count()) break;
    self.items_[static_cast<size_t>(i)].selected = true;
    if (!multiSelect_ && !extendedSelect_) break;
  }
}

int TListBox::Add(const ShortString& Text, int32_t Value, TObject* Object) {
  // The position comes from AddPosition; Insert updates the window and the selection flags.
  int at = AddPosition(items_, sorted_, Text);
  Insert(at, Text, Value, Object);
  return at;
}

void TListBox::Insert(int Index, const ShortString& Text, int32_t Value, TObject* Object) {
  // Index may equal Count, which appends. CheckIndex is reached only when the index is outside
  // 0..Count, and there it throws.
  if (Index < 0 || Index > Count()) CheckIndex(Index, Count());
  // The window's selection is copied first so the flags move with the inserted item and stay right
  // for a later re-creation.
  SyncSelectionFromWindow();
  // A new item is never selected.
  items_.insert(items_.begin() + Index, Item{Text, Value, Object, false});
  if (Handle())
    WinSendMsg(Handle(), LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(Index)), const_cast<char*>(Text.c_str()));
}

void TListBox::Delete(int Index) {
  CheckIndex(Index, Count());
  // As in Insert, the flags are synced before the erase so the remaining items keep theirs.
  SyncSelectionFromWindow();
  items_.erase(items_.begin() + Index);
  if (Handle()) WinSendMsg(Handle(), LM_DELETEITEM, MPFROMSHORT(static_cast<USHORT>(Index)), nullptr);
}

void TListBox::Clear() {
  // No sync is needed since every item goes; the stored top index is reset as well.
  items_.clear();
  top_ = 0;
  if (Handle()) WinSendMsg(Handle(), LM_DELETEALL, nullptr, nullptr);
}

const ShortString& TListBox::ItemText(int Index) const { return ItemAt(items_, Index).text; }

void TListBox::SetItemText(int Index, const ShortString& Text) {
  ItemAt(items_, Index).text = Text;
  if (Handle())
    WinSendMsg(Handle(), LM_SETITEMTEXT, MPFROMSHORT(static_cast<USHORT>(Index)), const_cast<char*>(Text.c_str()));
}

int32_t TListBox::ItemValue(int Index) const { return ItemAt(items_, Index).value; }

// The value is kept only in items_ and never reaches the window.
void TListBox::SetItemValue(int Index, int32_t Value) { ItemAt(items_, Index).value = Value; }

TObject* TListBox::ItemObject(int Index) const { return ItemAt(items_, Index).object; }

int TListBox::IndexOf(const ShortString& Text) const { return IndexOfText(items_, Text); }

void TListBox::AssignItems(const TStringList& List) {
  // Drawing is off while the list is refilled. Every value is reset to 0, and items go through
  // Add, so a sorted list sorts them.
  BeginUpdate();
  Clear();
  for (int i = 0; i < List.Count(); ++i) Add(List.Get(i), 0, List.GetObject(i));
  EndUpdate();
}

// A rebuilt copy; changes made to it do not reach the list box.
const TStringList* TListBox::Items() const { return ItemsView(view_, items_); }

void TListBox::SetSorted(bool v) {
  // Turning sorting off keeps the current order. Turning it on sorts items_ stably, so equal texts
  // keep their order, matching AddPosition. The window's items and selection are then rebuilt from
  // items_.
  sorted_ = v;
  if (!v) return;
  SyncSelectionFromWindow();
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return rtl::CompareTextAscii(a.text.view(), b.text.view()) < 0; });
  if (Handle()) {
    WinSendMsg(Handle(), LM_DELETEALL, nullptr, nullptr);
    for (size_t i = 0; i < items_.size(); ++i) {
      WinSendMsg(Handle(), LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), const_cast<char*>(items_[i].text.c_str()));
      if (items_[i].selected) WinSendMsg(Handle(), LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(i)), MPFROMLONG(TRUE));
    }
  }
}

// The first selected item, or -1.
int TListBox::ItemIndex() const {
  SyncSelectionFromWindow();
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].selected) return i;
  return -1;
}

void TListBox::SetItemIndex(int Index) {
  // An index past the end acts as -1. In a multi-select list, nothing happens when Index is
  // already the first selected item. Otherwise every selection is cleared before Index is
  // selected, and a negative index just clears them all.
  if (Index >= Count()) Index = -1;
  if (multiSelect_ || extendedSelect_) {
    if (Index >= 0 && ItemIndex() == Index) return;
    for (int i = 0; i < Count(); ++i)
      if (Selected(i)) SetSelected(i, false);
  }
  if (Index < 0) {
    for (int i = 0; i < Count(); ++i)
      if (Selected(i)) SetSelected(i, false);
    return;
  }
  SetSelected(Index, true);
}

bool TListBox::Selected(int Index) const {
  // Throws for a bad index and otherwise reads the window's selection.
  CheckIndex(Index, Count());
  SyncSelectionFromWindow();
  return items_[static_cast<size_t>(Index)].selected;
}

void TListBox::SetSelected(int Index, bool Value) {
  CheckIndex(Index, Count());
  // In a single-select list, selecting one item clears every flag first, matching the window,
  // which keeps only one.
  if (!multiSelect_ && !extendedSelect_ && Value)
    for (auto& it : items_) it.selected = false;
  items_[static_cast<size_t>(Index)].selected = Value;
  if (Handle()) {
    WinSendMsg(Handle(), LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(Index)), MPFROMLONG(Value ? TRUE : FALSE));
  } else if (Value) {
    // Without a window the selection waits in items_, and pendingSelect_ makes CreateWnd report
    // it.
    pendingSelect_ = true;
  }
}

int TListBox::SelCount() const {
  SyncSelectionFromWindow();
  int n = 0;
  for (const Item& it : items_) n += it.selected ? 1 : 0;
  return n;
}

int TListBox::TopIndex() const {
  if (!Handle()) return top_;
  return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(Handle(), LM_QUERYTOPINDEX, nullptr, nullptr)));
}

void TListBox::SetTopIndex(int Index) {
  // A negative index is stored as 0.
  top_ = std::max(0, Index);
  if (Handle()) WinSendMsg(Handle(), LM_SETTOPINDEX, MPFROMSHORT(static_cast<USHORT>(top_)), nullptr);
}

int TListBox::ItemAtPos(int32_t X, int32_t Y) const {
  constexpr int32_t kBorder = 2;  // the list's frame
  // y runs up from the bottom, so rows are counted down from the top inside a 2-pixel frame. It
  // returns -1 on the frame, when the height is not positive, or past the last item. Example:
  // Height 100, item height 16, top index 0: Y 90 gives (100-2-1-90)/16 = 0, item 0; Y 60 gives
  // 37/16 = 2, item 2.
  if (X < kBorder || X >= Width() - kBorder || Y < kBorder || Y >= Height() - kBorder) return -1;
  int32_t h = ItemHeight();
  if (h <= 0) return -1;
  int i = TopIndex() + (Height() - kBorder - 1 - Y) / h;
  return i < Count() ? i : -1;
}

void TListBox::BeginUpdate() {
  // Calls nest. Only the first turns window drawing off, and only the last EndUpdate turns it on
  // again.
  if (updateCount_++ == 0 && Handle()) WinEnableWindowUpdate(Handle(), FALSE);
}

void TListBox::EndUpdate() {
  // Switched on, the window repaints whole.
  if (updateCount_ > 0 && --updateCount_ == 0 && Handle()) WinEnableWindowUpdate(Handle(), TRUE);
}

int32_t TListBox::ItemHeight() const {
  // A height that is not positive falls back to the font's height, or to 16 without a font.
  if (itemHeight_ > 0) return itemHeight_;
  return Font() ? Font()->Height() : 16;
}

void TListBox::SetItemHeight(int32_t v) {
  itemHeight_ = v;
  // A height that is not positive is stored but not sent to the window.
  if (Handle() && v > 0) WinSendMsg(Handle(), LM_SETITEMHEIGHT, MPFROMSHORT(static_cast<USHORT>(v)), nullptr);
}

void TListBox::ItemFocus(int Index) { OnItemFocus(this, Index); }
void TListBox::ItemSelect(int Index) { OnItemSelect(this, Index); }

// Height comes in holding the default, and the handler may change it.
void TListBox::MeasureItem(int Index, int32_t& Height) { OnMeasureItem(this, Index, Height); }

void TListBox::DrawItem(int Index, const TRect& R, TOwnerDrawState State) {
  // A handler replaces the default drawing entirely.
  if (OnDrawItem.Assigned()) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  TCanvas* c = Canvas();
  c->Brush.Color = (State & odSelected) ? clHighlight : Color();
  c->Pen.Color = (State & odSelected) ? clHighlightText : PenColor();
  c->FillRect(R);
  if (Index >= 0 && Index < Count()) {
    int32_t th = c->TextHeight("W");
    c->SetBrushMode(bmTransparent);
    // Rectangles run bottom-up, so the text is centred from R.Bottom: a 20-high row with text
    // height 14 puts it at Bottom plus 3. Transparent mode keeps the filled background behind the
    // text.
    c->TextOut(R.Left + 2, R.Bottom + (R.Height() - th) / 2, ItemText(Index).view());
    c->SetBrushMode(bmOpaque);
  }
}

void TListBox::Notify(TMessage& Msg) {
  switch (Msg.Msg) {
    case WM_CONTROL: {
      // Everything caused while CreateWnd fills the window is dropped here.
      if (quiet_) return;
      USHORT code = SHORT2FROMMP(Msg.Param1);
      if (code == LN_SELECT) {
        // LN_SELECT reports the first selected item, or -1 when none is selected.
        int i = ItemIndex();
        ItemFocus(i);
      } else if (code == LN_ENTER) {
        ItemSelect(ItemIndex());
      } else if (code == LN_SETFOCUS) {
        DoEnter();
      } else if (code == LN_KILLFOCUS) {
        DoExit();
      }
      return;
    }
    case WM_MEASUREITEM: {
      int32_t h = ItemHeight();
      // The item index is in Param2's low short and h starts at the default height. The reply
      // packs the height and the list's width.
      MeasureItem(static_cast<SHORT>(SHORT1FROMMP(Msg.Param2)), h);
      Msg.Result = MRFROM2SHORT(static_cast<USHORT>(h), static_cast<USHORT>(Width()));
      Msg.Handled = true;
      return;
    }
    case WM_DRAWITEM: {
      auto* oi = static_cast<POWNERITEM>(Msg.Param2);
      if (!oi) return;
      // A stack canvas on the presentation space the window gives is the control's canvas only
      // during DrawItem. It is removed on both the normal and the exception path, so the control
      // never keeps a pointer to it.
      TCanvas c(oi->hps);
      c.SetFont(Font());
      SetCanvas(&c);
      try {
        DrawItem(oi->idItem, Rect(oi->rclItem.xLeft, oi->rclItem.yBottom, oi->rclItem.xRight, oi->rclItem.yTop),
                 oi->fsState ? TOwnerDrawState(odSelected) : TOwnerDrawState(0));
      } catch (...) {
        SetCanvas(nullptr);
        // Equal old and new states keep the list box from highlighting the item itself, since
        // DrawItem already drew the selection.
        oi->fsState = oi->fsStateOld = FALSE;
        throw;
      }
      SetCanvas(nullptr);
      oi->fsState = oi->fsStateOld = FALSE;
      Msg.Result = MRFROMLONG(TRUE);
      Msg.Handled = true;
      return;
    }
    default:
      return;
  }
}

// ---- TComboBox ------------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TComboBox) {
  // Items are read and written as for TListBox.
  b.Strings("Items", [](const TComboBox& l) -> TStringList* { return PublishedItems(l, l.readItems_); });
  b.String("Text", [](const TComboBox& c) { return c.Text(); },
           [](TComboBox& c, const ShortString& v) { c.SetText(v); });
  // The default 1 is csDropDown.
  b.Enum("Style", {"csSimple", "csDropDown", "csDropDownList"}, &TComboBox::Style, &TComboBox::SetStyle).Default(1);
  b.Boolean("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
  b.Integer("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
  b.Event("OnChange", &TComboBox::OnChange);
  b.Event("OnDropDown", &TComboBox::OnDropDown);
  b.Event("OnItemSelect", &TComboBox::OnItemSelect);
  b.Event("OnDrawItem", &TComboBox::OnDrawItem);
  b.Unpublish("Caption");
}

TComboBox::~TComboBox() {
  // The handle goes first so DestroyWnd saves the text while the window still exists.
  if (Handle()) DestroyHandle();
  delete view_;
  delete readItems_;
}

void TComboBox::SetupComponent() {
  inherited::SetupComponent();
  readItems_ = new TStringList;
  SetBounds(0, 0, 120, 24);
  SetTabStop(true);
  SetColor(clEntryField);
}

void TComboBox::Loaded() {
  // Read items replace the current ones, as in TListBox::Loaded.
  TakeOverReadItems(*this, readItems_);
  inherited::Loaded();
}

int32_t TComboBox::ItemHeight() const {
  if (itemHeight_ > 0) return itemHeight_;
  return Font() ? Font()->Height() : 16;
}

void TComboBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WinClass = "#2";
  // The style is chosen once at creation from style_.
  Params.Style = style_ == csSimple ? CBS_SIMPLE : style_ == csDropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
}

void TComboBox::WindowBounds(int32_t&, int32_t& B, int32_t&, int32_t& H) const {
  // For drop-down styles the bounds grow downward to hold the list, with the top edge kept fixed;
  // csSimple keeps the bounds as given.
  if (style_ == csSimple) return;  // its list is part of its bounds
  // From the top of the bounds down: the window's own field (which may be
  // taller than Height), then the list's rows inside its border.
  int32_t rows = std::clamp(Count(), 1, std::max(1, dropDownCount_));
  int32_t top = B + H, field = std::max(H, fieldHeight_);
  H = field + rows * ItemHeight() + 2 * 2;
  B = top - H;
}

void TComboBox::CreateWnd() {
  inherited::CreateWnd();
  HWND h = Handle();
  HWND list = WinWindowFromID(h, CBID_LIST);
  // setting_ mutes notifications for the whole setup.
  setting_ = true;
  // Owner drawing is switched on by adding LS_OWNERDRAW to the list child's style after creation.
  if (list && ownerDraw_) WinSetWindowULong(list, QWL_STYLE, WinQueryWindowULong(list, QWL_STYLE) | LS_OWNERDRAW);
  // Rows of the height the window's list area was measured with.
  if (list) WinSendMsg(list, LM_SETITEMHEIGHT, MPFROMSHORT(static_cast<USHORT>(ItemHeight())), nullptr);
  SWP field{};
  // The entry field's real height can differ from the one stored. When it does, it is stored and
  // the bounds are applied again, so WindowBounds uses the measured height.
  if (WinQueryWindowPos(WinWindowFromID(h, CBID_EDIT), &field) && field.cy != fieldHeight_) {
    fieldHeight_ = field.cy;
    ApplyBounds();
  }
  for (const Item& it : items_) WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), const_cast<char*>(it.text.c_str()));
  if (itemIndex_ >= 0) WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(itemIndex_)), MPFROMLONG(TRUE));
  // The text is set after the selection, so the stored text wins over the selected item's text.
  WinSetWindowText(h, text_.c_str());
  setting_ = false;
}

void TComboBox::DestroyWnd() {
  // Read while the handle exists, so a re-created window gets the current text.
  text_ = Text();
  inherited::DestroyWnd();
}

int TComboBox::Add(const ShortString& Text, int32_t Value, TObject* Object) {
  int at = AddPosition(items_, sorted_, Text);
  items_.insert(items_.begin() + at, Item{Text, Value, Object});
  // Keeps itemIndex_ on the same item when the new one goes in at or before it: with 2 selected,
  // an insert at 1 makes it 3.
  if (itemIndex_ >= at && at < Count() - 1) ++itemIndex_;
  if (Handle()) {
    setting_ = true;
    WinSendMsg(Handle(), LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(at)), const_cast<char*>(Text.c_str()));
    setting_ = false;
    // The list's height changes only while there are no more items than DropDownCount, so only
    // then are the bounds applied again.
    if (Count() <= dropDownCount_) ApplyBounds();  // the list grows by a row
  }
  return at;
}

void TComboBox::Delete(int Index) {
  CheckIndex(Index, Count());
  items_.erase(items_.begin() + Index);
  // Deleting the selected item clears the selection; deleting one before it moves the index down
  // by one.
  if (itemIndex_ == Index) itemIndex_ = -1;
  else if (itemIndex_ > Index) --itemIndex_;
  if (Handle()) {
    WinSendMsg(Handle(), LM_DELETEITEM, MPFROMSHORT(static_cast<USHORT>(Index)), nullptr);
    ApplyBounds();
  }
}

void TComboBox::Clear() {
  items_.clear();
  // Clearing also clears the selection.
  itemIndex_ = -1;
  if (Handle()) {
    WinSendMsg(Handle(), LM_DELETEALL, nullptr, nullptr);
    ApplyBounds();
  }
}

const ShortString& TComboBox::ItemText(int Index) const { return ItemAt(items_, Index).text; }

void TComboBox::SetItemText(int Index, const ShortString& Text) {
  ItemAt(items_, Index).text = Text;
  if (Handle()) {
    setting_ = true;
    WinSendMsg(Handle(), LM_SETITEMTEXT, MPFROMSHORT(static_cast<USHORT>(Index)), const_cast<char*>(Text.c_str()));
    // When the changed item is the selected one, the edit text follows it, both in the window and
    // in text_.
    if (Index == itemIndex_) WinSetWindowText(Handle(), Text.c_str());
    setting_ = false;
  }
  if (Index == itemIndex_) text_ = Text;
}

int32_t TComboBox::ItemValue(int Index) const { return ItemAt(items_, Index).value; }

// The value is kept only in items_.
void TComboBox::SetItemValue(int Index, int32_t Value) { ItemAt(items_, Index).value = Value; }

TObject* TComboBox::ItemObject(int Index) const { return ItemAt(items_, Index).object; }

int TComboBox::IndexOf(const ShortString& Text) const { return IndexOfText(items_, Text); }

const TStringList* TComboBox::Items() const { return ItemsView(view_, items_); }

void TComboBox::EndUpdate() {
  // Unlike TListBox, the last EndUpdate only invalidates the control; window drawing is not
  // switched here.
  if (updateCount_ > 0 && --updateCount_ == 0) Invalidate();
}

void TComboBox::SetItemIndex(int Index) {
  // Any index outside the list becomes -1, which clears the window's selection.
  if (Index < -1 || Index >= Count()) Index = -1;
  // The index is stored and selected in the window with notifications muted. ItemSelect then runs
  // even when the index is unchanged or -1.
  itemIndex_ = Index;
  if (Handle()) {
    setting_ = true;
    if (Index >= 0)
      WinSendMsg(Handle(), LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(Index)), MPFROMLONG(TRUE));
    else
      WinSendMsg(Handle(), LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_NONE)), MPFROMLONG(FALSE));
    setting_ = false;
  }
  // With or without a window: the selection runs at once.
  ItemSelect(Index);
}

ShortString TComboBox::Text() const {
  if (!Handle()) return text_;
  // Reads into a zeroed 256-byte buffer, so longer text is cut, as in TEdit.
  char buf[256] = {};
  WinQueryWindowText(Handle(), sizeof buf, buf);
  return ShortString(buf);
}

void TComboBox::SetText(const ShortString& v) {
  // Sets the stored and window text with notifications muted, so no OnChange is raised.
  text_ = v;
  if (Handle()) {
    setting_ = true;
    WinSetWindowText(Handle(), v.c_str());
    setting_ = false;
  }
}

bool TComboBox::DroppedDown() const {
  // Without a window the list is never showing.
  return Handle() && LONGFROMMR(WinSendMsg(Handle(), CBM_ISLISTSHOWING, nullptr, nullptr));
}

void TComboBox::SetDroppedDown(bool v) {
  if (Handle()) WinSendMsg(Handle(), CBM_SHOWLIST, MPFROMLONG(v), nullptr);
}

void TComboBox::ItemSelect(int Index) {
  // A valid index copies its text into the edit part, while -1 leaves the text alone. An open list
  // is closed before OnItemSelect runs.
  if (Index >= 0 && Index < Count()) SetText(items_[static_cast<size_t>(Index)].text);
  if (Handle() && DroppedDown()) SetDroppedDown(false);
  OnItemSelect(this, Index);
}

void TComboBox::Change() { OnChange(this); }
void TComboBox::DropDown() { OnDropDown(this); }

void TComboBox::Notify(TMessage& Msg) {
  switch (Msg.Msg) {
    case WM_CONTROL: {
      // Messages caused while setting_ is on are dropped.
      if (setting_) return;
      USHORT code = SHORT2FROMMP(Msg.Param1);
      if (code == CBN_LBSELECT) {
        // Takes the list's first selected index. Only a new, non-negative index updates itemIndex_
        // and runs ItemSelect, so choosing the current item again does nothing; the field is set
        // first so handlers read the new index.
        LONG i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(Handle(), LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
        if (i >= 0 && i != itemIndex_) {
          itemIndex_ = i;
          ItemSelect(i);
        }
      } else if (code == CBN_EFCHANGE) {
        // A drop-down list's text changes are not reported as OnChange.
        if (style_ != csDropDownList) Change();
      } else if (code == CBN_SHOWLIST) {
        DropDown();
      }
      return;
    }
    case WM_MEASUREITEM:
      // Every row is given ItemHeight and the control's width.
      Msg.Result = MRFROM2SHORT(static_cast<USHORT>(ItemHeight()), static_cast<USHORT>(Width()));
      Msg.Handled = true;
      return;
    case WM_DRAWITEM: {
      auto* oi = static_cast<POWNERITEM>(Msg.Param2);
      // Without an OnDrawItem handler the message is left unhandled. For an index outside the
      // list, the handler gets empty text and value 0.
      if (!oi || !OnDrawItem.Assigned()) return;
      TCanvas c(oi->hps);
      c.SetFont(Font());
      int i = oi->idItem;
      ShortString text = i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].text : ShortString();
      int32_t value = i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].value : 0;
      OnDrawItem(this, &c, text, value,
                 Rect(oi->rclItem.xLeft, oi->rclItem.yBottom, oi->rclItem.xRight, oi->rclItem.yTop),
                 oi->fsState ? TOwnerDrawState(odSelected) : TOwnerDrawState(0));
      // As in TListBox, equal states keep the list from highlighting the item itself.
      oi->fsState = oi->fsStateOld = FALSE;
      Msg.Result = MRFROMLONG(TRUE);
      Msg.Handled = true;
      return;
    }
    default:
      return;
  }
}

// ---- TBevel ---------------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TBevel) {
  b.Enum("Shape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
         &TBevel::Shape, &TBevel::SetShape)
      .Default(0);
  b.Enum("Style", {"bsLowered", "bsRaised"}, &TBevel::Style, &TBevel::SetStyle).Default(0);
}

void TBevel::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(0, 0, 50, 50);
  SetParentColor(true);
}

void TBevel::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  c->FillRect(rec, Color());
  TColor hi = clBtnHighlight, lo = clBtnShadow;
  // Raised pairs highlight with shadow; lowered swaps the two colors.
  if (style_ == bsLowered) std::swap(hi, lo);
  int32_t w = Width(), h = Height();
  switch (shape_) {
    case bsBox: c->ShadowedBorder(Rect(0, 0, w, h), hi, lo); break;
    case bsFrame:
      // Two one-pixel borders, offset by a pixel, give an etched frame.
      c->ShadowedBorder(Rect(0, 0, w - 1, h - 1), lo, lo);
      c->ShadowedBorder(Rect(1, 1, w, h), hi, hi);
      break;
    // y runs up, so the top line uses rows h-1 and h-2 and the bottom line rows 1 and 0. Each line
    // pairs a lo row with a hi row beside it, and bsSpacer draws only the fill.
    case bsTopLine: c->FillRect(Rect(0, h - 1, w, h), lo); c->FillRect(Rect(0, h - 2, w, h - 1), hi); break;
    case bsBottomLine: c->FillRect(Rect(0, 1, w, 2), lo); c->FillRect(Rect(0, 0, w, 1), hi); break;
    case bsLeftLine: c->FillRect(Rect(0, 0, 1, h), lo); c->FillRect(Rect(1, 0, 2, h), hi); break;
    case bsRightLine: c->FillRect(Rect(w - 2, 0, w - 1, h), lo); c->FillRect(Rect(w - 1, 0, w, h), hi); break;
    default: break;
  }
}

// ---- TImage ---------------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TImage) {
  // The picture is stored as bytes; reading empty bytes clears the picture.
  b.Binary("Picture", [](const TImage& i) { return i.picture_->SaveToBytes(); },
           [](TImage& i, const std::vector<uint8_t>& bytes) {
             if (bytes.empty())
               i.picture_->Clear();
             else
               i.picture_->LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
             i.Invalidate();
           });
  b.Boolean("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
}

TImage::~TImage() { delete picture_; }

void TImage::SetupComponent() {
  inherited::SetupComponent();
  // picture_ is never replaced, only assigned to, so the destructor deletes what is made here.
  picture_ = new TBitmap;
  SetBounds(0, 0, 100, 100);
  SetParentColor(true);
}

void TImage::SetPicture(TBitmap* v) {
  picture_->Assign(v);
  Invalidate();
}

void TImage::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  c->FillRect(rec, Color());
  if (picture_->Empty()) return;
  TRect src = Rect(0, 0, picture_->Width(), picture_->Height());
  // When not stretched, the bitmap is drawn at its own size from the bottom-left corner.
  TRect dst = stretch_ ? Rect(0, 0, Width(), Height()) : src;
  c->BitBlt(picture_->Canvas(), dst, src, ROP_SRCCOPY, BBO_IGNORE);
}

// ---- TNotebook ------------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TPage) {}

void TPage::SetupComponent() {
  inherited::SetupComponent();
  SetParentColor(true);
  // A page fills the notebook's client area.
  SetAlign(alClient);
}

SPCC_DEFINE_CLASS(TNotebook) {
  b.Integer("PageIndex", &TNotebook::PageIndex, &TNotebook::SetPageIndex).Default(0);
  b.Event("OnPageChanged", &TNotebook::OnPageChanged);
}

void TNotebook::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(0, 0, 150, 150);
  SetParentColor(true);
}

void TNotebook::Loaded() {
  inherited::Loaded();
  // Pages are read as children, so the current page is shown only after loading.
  ShowPage();
}

int TNotebook::PageCount() const {
  int n = 0;
  // Only TPage children count, so other controls placed on the notebook do not shift page indexes.
  for (int i = 0; i < ControlCount(); ++i) n += dynamic_cast<TPage*>(Controls(i)) ? 1 : 0;
  return n;
}

TPage* TNotebook::Pages(int Index) const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* p = dynamic_cast<TPage*>(Controls(i)))
      if (n++ == Index) return p;
  // Past the last page, or for a negative index, it throws rtl::EListError.
  throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TPage* TNotebook::AddPage(const ShortString& Caption) {
  // The page is owned by the notebook's owner when there is one, and otherwise by the notebook.
  TPage* p = Create<TPage>(Owner() ? Owner() : this);
  p->SetCaption(Caption);
  p->SetParent(this);
  // The new page stays hidden unless its index is the current one.
  ShowPage();
  return p;
}

void TNotebook::SetPageIndex(int v) {
  // An unchanged index raises no OnPageChanged.
  if (v == pageIndex_) return;
  // Asked before the old page hides, which takes the focus from it.
  bool focus = HoldsFocus();
  // There is no range check; an index outside the pages hides every page.
  pageIndex_ = v;
  ShowPage();
  // A person sees another page: one trace line while the notebook is on screen.
  if (os2layer::TraceOn() && Showing()) {
    ShortString caption = v >= 0 && v < PageCount() ? Pages(v)->Caption() : ShortString();
    os2layer::Trace("Notebook", os2layer::TraceHex("hwnd", Handle()) + " " + os2layer::TraceNum("page", v) + " " +
                                    os2layer::TraceStr("caption", caption.c_str()));
  }
  if (focus) FocusPage();
  // OnPageChanged runs after the new page is shown and has the focus.
  OnPageChanged(this);
}

// The focus is in the notebook's form: a page changed to then takes it.
bool TNotebook::HoldsFocus() {
  // Without a handle, the notebook cannot hold the focus.
  if (!HandleAllocated()) return false;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  TForm* form = ParentForm();
  return focus && form && form->HandleAllocated() && IsWithin(focus, form->Handle());
}

void TNotebook::FocusPage() {
  if (pageIndex_ < 0 || pageIndex_ >= PageCount()) return;
  TPage* page = Pages(pageIndex_);
  // The first tab item of the page, or 0 when the page has no handle.
  HWND to = page->HandleAllocated() ? WinEnumDlgItem(page->Handle(), 0, EDI_FIRSTTABITEM) : 0;
  // A radio group is entered at its checked button, as Tab enters it.
  if (to && (LONGFROMMR(WinSendMsg(to, WM_QUERYDLGCODE, nullptr, nullptr)) & DLGC_RADIOBUTTON)) {
    // Walks the group with EDI_NEXTGROUPITEM until a checked button is found or the walk returns
    // to its start. If none is checked, the first button keeps the focus.
    for (HWND w = to;;) {
      if (LONGFROMMR(WinSendMsg(w, BM_QUERYCHECK, nullptr, nullptr)) == 1) {
        to = w;
        break;
      }
      w = WinEnumDlgItem(page->Handle(), w, EDI_NEXTGROUPITEM);
      if (!w || w == to) break;
    }
  }
  // A page with nothing to focus gives the focus to the form's default button, if that can take
  // it.
  if (!to) {
    TForm* form = ParentForm();
    TButtonControl* b = form ? form->DefaultButton() : nullptr;
    if (b && b->HandleAllocated() && b->CanFocus()) to = b->Handle();
  }
  if (!to) return;
  // A window that belongs to a control is focused through SetFocus; any other window is focused
  // directly.
  if (TControl* c = FromHandle(to))
    c->SetFocus();
  else
    WinSetFocus(HWND_DESKTOP, to);
}

void TNotebook::ShowPage() {
  int n = PageCount();
  // The children are realigned after the visibility changes.
  for (int i = 0; i < n; ++i) Pages(i)->SetVisible(i == pageIndex_);
  Realign();
}

// ---- TProgressBar ----------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TProgressBar) {
  b.Integer("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  b.Integer("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  b.Integer("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  b.Integer("BarColor", &TProgressBar::BarColor, &TProgressBar::SetBarColor).NamedValues(ColorIdents()).Default(clHighlight);
}

void TProgressBar::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(0, 0, 150, 16);
  SetColor(clEntryField);
}

void TProgressBar::SetPosition(int32_t v) {
  int32_t was = pos_;
  // Clamped into Min..Max; when Max is below Min, the range is just Min. Example: Min 0, Max 100
  // and 150 give 100.
  pos_ = std::clamp(v, min_, std::max(min_, max_));
  // Repainted at once: a long task sets positions without handling messages in between.
  Refresh();
  // The trace line is written only when the position changes.
  if (pos_ != was && os2layer::TraceOn() && Showing())
    os2layer::Trace("ProgressBar", os2layer::TraceHex("hwnd", Handle()) + " " +
                                       os2layer::TraceNum("id", WinQueryWindowUShort(Handle(), QWS_ID)) + " " +
                                       os2layer::TraceNum("position", pos_));
}

void TProgressBar::Paint(const TRect& rec) {
  TCanvas* c = Canvas();
  c->FillRect(rec, Color());
  c->ShadowedBorder(Rect(0, 0, Width(), Height()), clBtnShadow, clBtnHighlight);
  int32_t span = max_ - min_;
  // A span of zero or less draws only the border.
  if (span <= 0) return;
  int32_t inner = Width() - 2;
  // The 64-bit product keeps the width from overflowing. Example: Width 150 makes inner 148, and
  // Min 0, Max 100, Position 25 give 148*25/100 = 37.
  int32_t w = static_cast<int32_t>(static_cast<int64_t>(inner) * (pos_ - min_) / span);
  c->FillRect(Rect(1, 1, 1 + w, Height() - 1), barColor_);
}

void RegisterStdControls() {
  // Registers these classes in one call.
  RegisterClasses<TButton, TBitBtn, TCheckBox, TRadioGroup, TGroupBox, TLabel, TEdit, TMemo, TListBox, TComboBox,
                  TBevel, TImage, TPage, TNotebook, TProgressBar, TForm, TDialog, TTimer, TImageList,
                  THeaderControl>();
}

}  // namespace spcc
