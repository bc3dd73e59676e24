// Forms and dialogs over frames of the layer, modal loops and results, the
// application object (message loop, auto-created forms, exception boxes,
// the help module), the screen (fonts, cursors) and timers.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "doscalls.h"
#include "spcc/HeaderCtrls.h"
#include "spcc/WindowControls.h"

namespace spcc {

// Set by TApplication::SetupComponent and cleared by its destructor. Screen is set by InitScreen
// and cleared by TScreen's destructor.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
constexpr PCSZ kWindowClass = "SPCC.Window";
// Maps each timer's object window to its TTimer, so TimerProc can find the TTimer that a WM_TIMER
// belongs to.
std::unordered_map<HWND, TTimer*>& Timers() {
  static std::unordered_map<HWND, TTimer*> m;
  return m;
}
// A WM_TIMER for a registered window calls TTimer::Timer. A std::exception from the handler goes
// to the application's exception box and does not leave the window procedure. Every other message
// gets default handling.
MRESULT EXPENTRY TimerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_TIMER) {
    auto it = Timers().find(hwnd);
    if (it != Timers().end()) {
      try {
        it->second->Timer();
      } catch (const std::exception& e) {
        if (Application) Application->HandleException(e, hwnd);
      }
      return nullptr;
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The width of one frame edge for a border style, in pels, read from system values. bsNone gives
// 0. It is used to estimate the client size before the window exists.
int32_t FrameBorder(TBorderStyle s) {
  switch (s) {
    case bsSizeable: return WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    case bsDialog: return WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    case bsSingle: return WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
    default: return 0;
  }
}
}  // namespace

namespace {
// Auto forms registered before the application exists wait here. TApplication::SetupComponent
// moves them into its own list.
std::vector<std::pair<std::function<TForm*()>, TForm**>>& PendingAutoForms() {
  static std::vector<std::pair<std::function<TForm*()>, TForm**>> forms;
  return forms;
}
}  // namespace

void AddAutoForm(std::function<TForm*()> Make, TForm** Slot) {
  if (Application)
    Application->AddAutoForm(std::move(Make), Slot);
  else
    PendingAutoForms().push_back({std::move(Make), Slot});
}

void InitScreen() {
  if (!Screen) Screen = Create<TScreen>(nullptr);
}

// The result of Create is not kept, because TApplication::SetupComponent assigns Application
// itself.
void InitApplication() {
  if (!Application) Create<TApplication>(nullptr);
  InitScreen();
}

// Both pointers are taken first and both globals are cleared explicitly. The destructors also
// clear their global when it points at them. The application is deleted before the screen.
void DoneApplication() {
  TApplication* a = Application;
  TScreen* s = Screen;
  delete a;
  Application = nullptr;
  delete s;
  Screen = nullptr;
}

// ---- TForm ---------------------------------------------------------------------

SPCC_DEFINE_CLASS(TForm) {
  // ClientWidth and ClientHeight are read and written as client sizes, which the setters turn into
  // outer sizes.
  b.Integer("ClientWidth", [](const TForm& f) { return f.ClientWidth(); },
            [](TForm& f, int32_t v) { f.SetClientWidth(v); });
  b.Integer("ClientHeight", [](const TForm& f) { return f.ClientHeight(); },
            [](TForm& f, int32_t v) { f.SetClientHeight(v); });
  // Default 2 is bsSizeable's position in the list.
  b.Enum("BorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog"}, &TForm::BorderStyle,
         &TForm::SetBorderStyle)
      .Default(2);
  // All three icons is the default, so a form with all of them writes no BorderIcons.
  b.Set("BorderIcons", {"biSystemMenu", "biMinimize", "biMaximize"}, &TForm::BorderIcons, &TForm::SetBorderIcons)
      .Default(TValue::Set({"biSystemMenu", "biMinimize", "biMaximize"}));
  b.Enum("Position", {"poDesigned", "poScreenCenter", "poParentCenter"}, &TForm::Position, &TForm::SetPosition)
      .Default(0);
  b.Integer("Icon", &TForm::Icon, &TForm::SetIcon).Default(0);
  b.Event("OnCreate", &TForm::OnCreate);
  b.Event("OnClose", &TForm::OnClose);
  b.Event("OnDestroy", &TForm::OnDestroy);
  b.Event("OnCloseQuery", &TForm::OnCloseQuery);
}

// OnDestroy fires while the form is still whole. The application's main form pointer is cleared so
// that it never names a deleted form.
TForm::~TForm() {
  OnDestroy(this);
  if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
  if (HandleAllocated()) DestroyHandle();
}

// Forms start hidden, at 400×300 at the origin.
void TForm::SetupComponent() {
  inherited::SetupComponent();
  visible_ = false;
  SetBounds(0, 0, 400, 300);
}

void TForm::CreateParams(TCreateParams& Params) { Params.Style = WS_CLIPCHILDREN; }

// Builds the frame flags. A title bar and icons come only with a border; the border flag follows
// the style. For example, bsDialog with only biSystemMenu gives
// TITLEBAR|SYSMENU|CLOSEBUTTON|DLGBORDER. A form without its own icon uses the application's. The
// frame becomes handle_ and the client window client_. Centering uses the screen size for both
// centred positions: a 400×300 form on a 1024×768 screen goes to left 312, bottom 234.
void TForm::CreateFrame() {
  ULONG fl = 0;
  if (borderStyle_ != bsNone) {
    fl |= FCF_TITLEBAR;
    if (borderIcons_ & biSystemMenu) fl |= FCF_SYSMENU | FCF_CLOSEBUTTON;
    if (borderIcons_ & biMinimize) fl |= FCF_MINBUTTON;
    if (borderIcons_ & biMaximize) fl |= FCF_MAXBUTTON;
  }
  if (borderStyle_ == bsSizeable) fl |= FCF_SIZEBORDER;
  if (borderStyle_ == bsDialog) fl |= FCF_DLGBORDER;
  if (borderStyle_ == bsSingle) fl |= FCF_BORDER;
  int32_t icon = icon_ ? icon_ : (Application ? Application->Icon() : 0);
  if (icon) fl |= FCF_ICON;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, kWindowClass, caption_.c_str(), WS_CLIPCHILDREN, 0,
                                  static_cast<ULONG>(icon), &client);
  // A frame or client that cannot be created throws, with the form's name, or its class if
  // unnamed, and the low word of the last error.
  if (!frame || !client)
    throw rtl::Exception("Cannot create the window of " + (Name().str().empty() ? ClassName() : Name().str()) +
                         " (error " +
                         std::to_string(WinGetLastError(Application->Hab()) & 0xFFFF) + ")");
  handle_ = frame;
  client_ = client;
  standard_ = false;
  // The frame's own handling stays the layer's; the client is the form's.
  RegisterWindow(client, this);
  if (position_ == poScreenCenter || position_ == poParentCenter) {
    int32_t sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    left_ = (sw - width_) / 2;
    bottom_ = (sh - height_) / 2;
  }
  WinSetWindowPos(frame, 0, left_, bottom_, width_, height_, SWP_MOVE | SWP_SIZE);
  CreateWnd();
}

// Button ids and the default mark are set again once the child windows exist.
void TForm::CreateWnd() {
  inherited::CreateWnd();
  UpdateButtonIds();
}

// Uses the real client window when there is one. Otherwise it subtracts two frame edges and clamps
// at 0: width 400 with a 4-pel sizing border gives 392.
int32_t TForm::ClientWidth() const {
  if (client_) {
    RECTL r{};
    WinQueryWindowRect(client_, &r);
    return r.xRight - r.xLeft;
  }
  return std::max(0, width_ - 2 * FrameBorder(borderStyle_));
}

int32_t TForm::ClientHeight() const {
  if (client_) {
    RECTL r{};
    WinQueryWindowRect(client_, &r);
    return r.yTop - r.yBottom;
  }
  // Before the window exists, a bordered form also loses one title bar height.
  int32_t title = borderStyle_ != bsNone ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
  return std::max(0, height_ - 2 * FrameBorder(borderStyle_) - title);
}

// Keeps the current frame overhead. With width 400 and client 392, asking for 500 sets the width
// to 508.
void TForm::SetClientWidth(int32_t v) { SetWidth(v + (width_ - ClientWidth())); }
void TForm::SetClientHeight(int32_t v) { SetHeight(v + (height_ - ClientHeight())); }

void TForm::SetBounds(int32_t ALeft, int32_t ABottom, int32_t AWidth, int32_t AHeight) {
  inherited::SetBounds(ALeft, ABottom, AWidth, AHeight);
}

void TForm::SetCaption(const ShortString& v) {
  caption_ = v;
  if (handle_) WinSetWindowText(handle_, v.c_str());
}

// Showing creates the handle if needed. SetupShow, and so OnShow, runs only on the first show;
// ShowModal resets that flag each time. visible_ is recorded even when there is no handle yet.
void TForm::SetVisible(bool v) {
  if (v && !handle_) HandleNeeded();
  if (v && !shownOnce_) {
    shownOnce_ = true;
    SetupShow();
  }
  visible_ = v;
  if (!handle_) return;
  if (v) {
    // Activation puts the focus on the first tab stop (else the default
    // button); the control that had it last gets it back.
    WinSetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    if (activeControl_ && activeControl_->HandleAllocated() && activeControl_->CanFocus())
      WinSetFocus(HWND_DESKTOP, activeControl_->Handle());
  } else {
    WinShowWindow(handle_, FALSE);
  }
}

void TForm::SetupShow() {
  inherited::SetupShow();
  OnShow(this);
}

// The focus moves at once only when the form has a window and is visible. Otherwise the control is
// only remembered for the next show.
void TForm::SetActiveControl(TControl* c) {
  activeControl_ = c;
  if (c && handle_ && visible_) c->SetFocus();
}

// The cancel button takes the DID_CANCEL window id, so its WM_COMMAND carries that id. The default
// button is marked through BM_SETDEFAULT.
void TForm::UpdateButtonIds() {
  if (cancelButton_ && cancelButton_->HandleAllocated())
    WinSetWindowUShort(cancelButton_->Handle(), QWS_ID, DID_CANCEL);
  if (defaultButton_ && defaultButton_->HandleAllocated())
    WinSendMsg(defaultButton_->Handle(), BM_SETDEFAULT, MPFROMLONG(TRUE), nullptr);
}

// The old button is unmarked, both in its window and in its flag. FreeNotification on the new one
// lets Notification clear the pointer when the button is removed.
void TForm::SetDefaultButton(TButtonControl* b) {
  if (defaultButton_ == b) return;
  if (defaultButton_ && defaultButton_->HandleAllocated())
    WinSendMsg(defaultButton_->Handle(), BM_SETDEFAULT, MPFROMLONG(FALSE), nullptr);
  if (defaultButton_) defaultButton_->default_ = false;
  defaultButton_ = b;
  if (b) {
    b->default_ = true;
    FreeNotification(b);
  }
  UpdateButtonIds();
}

// The old cancel button gets a fresh child id from its parent, which gives DID_CANCEL up.
void TForm::SetCancelButton(TButtonControl* b) {
  if (cancelButton_ == b) return;
  if (cancelButton_) {
    cancelButton_->cancel_ = false;
    if (cancelButton_->HandleAllocated())
      WinSetWindowUShort(cancelButton_->Handle(), QWS_ID, static_cast<USHORT>(cancelButton_->Parent()->NextChildId()));
  }
  cancelButton_ = b;
  if (b) {
    b->cancel_ = true;
    FreeNotification(b);
  }
  UpdateButtonIds();
}

void TForm::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == defaultButton_) defaultButton_ = nullptr;
    if (AComponent == cancelButton_) cancelButton_ = nullptr;
    if (AComponent == activeControl_) activeControl_ = nullptr;
  }
}

// Walks the whole control tree depth-first with a stack. Any button whose Default or Cancel flag
// is set becomes the form's default or cancel button; when several are set, the last one visited
// wins. OnCreate runs after inherited::Loaded, so it sees the buttons wired.
void TForm::Loaded() {
  // Default and Cancel may be read before the button knew its form.
  std::vector<TControl*> todo{this};
  while (!todo.empty()) {
    TControl* c = todo.back();
    todo.pop_back();
    for (int i = 0; i < c->ControlCount(); ++i) todo.push_back(c->Controls(i));
    if (auto* b = dynamic_cast<TButtonControl*>(c)) {
      if (b->Default()) SetDefaultButton(b);
      if (b->Cancel()) SetCancelButton(b);
    }
  }
  inherited::Loaded();
  OnCreate(this);
}

void TForm::SetModalResult(TModalResult v) { modalResult_ = v; }

// OnCloseQuery may set the flag to false to keep the form open.
bool TForm::CloseQuery() {
  bool can = true;
  OnCloseQuery(this, can);
  return can;
}

// A vetoed close does nothing. In a modal loop the form is not hidden here: a missing result
// becomes mrCancel and the loop ends. When the application's main form is closed non-modally, the
// application terminates.
void TForm::Close() {
  if (!CloseQuery()) return;
  OnClose(this);
  if (modal_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    closeAsked_ = true;  // the modal loop does not ask again
    return;
  }
  SetVisible(false);
  if (Application && Application->MainForm() == this) Application->Terminate();
}

// The active window, unless it is this form, is disabled as the owner for the whole loop. Each
// pass checks modalResult_. A set result ends the loop when Close already asked, or when
// CloseQuery now agrees; otherwise it is reset and the loop goes on. When HandleMessage meets
// WM_QUIT, the result is mrCancel, and WM_QUIT is posted again after cleanup so that the outer
// message loop ends too.
TModalResult TForm::ShowModal() {
  InitApplication();
  HandleNeeded();
  HWND owner = WinQueryActiveWindow(HWND_DESKTOP);
  if (owner == handle_) owner = 0;
  // The control that had the focus gets it back at the end: disabling the
  // owner takes it away.
  HWND before = owner ? WinQueryFocus(HWND_DESKTOP) : 0;
  if (owner) WinEnableWindow(owner, FALSE);
  modalResult_ = mrNone;
  closeAsked_ = false;
  modal_ = true;
  shownOnce_ = false;
  SetVisible(true);
  bool quit = false;
  while (true) {
    if (modalResult_ != mrNone) {
      if (closeAsked_ || CloseQuery()) break;
      modalResult_ = mrNone;
    }
    if (!Application->HandleMessage()) {
      quit = true;
      modalResult_ = mrCancel;
      break;
    }
  }
  // The owner is enabled and activated before this form is hidden, so activation can go to the
  // owner.
  modal_ = false;
  if (owner) {
    WinEnableWindow(owner, TRUE);
    if (WinIsWindowVisible(owner)) WinSetActiveWindow(HWND_DESKTOP, owner);
  }
  if (handle_) WinShowWindow(handle_, FALSE);
  visible_ = false;
  // The old focus comes back only if it passes IsWithin against the owner and is still visible and
  // enabled.
  if (before && IsWithin(before, owner) && WinIsWindowVisible(before) && WinIsWindowEnabled(before))
    WinSetFocus(HWND_DESKTOP, before);
  if (quit) WinPostQueueMsg(Application->Hmq(), WM_QUIT, nullptr, nullptr);
  return modalResult_;
}

// WM_CLOSE goes through Close, so OnCloseQuery can veto it. WM_COMMAND is handed to the child
// control with that id under the client. With no such control, DID_CANCEL in a modal loop sets
// mrCancel. WM_SIZE reads the frame position again, calls Resize only when the size changed, and
// always realigns.
void TForm::WndProc(TMessage& Msg) {
  switch (Msg.Msg) {
    case WM_CLOSE:
      Msg.Handled = true;
      Close();
      return;
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(Msg.Param1);
      TControl* c = FromHandle(WinWindowFromID(client_, id));
      if (c && c != this) {
        c->Notify(Msg);
      } else if (id == DID_CANCEL && modal_) {
        SetModalResult(mrCancel);
      }
      Msg.Handled = true;
      return;
    }
    case WM_SIZE: {
      SWP swp{};
      if (handle_ && WinQueryWindowPos(handle_, &swp)) {
        bool sized = swp.cx != width_ || swp.cy != height_;
        left_ = swp.x;
        bottom_ = swp.y;
        width_ = swp.cx;
        height_ = swp.cy;
        if (sized) Resize();
      }
      Realign();
      Msg.Handled = true;
      return;
    }
    default:
      inherited::WndProc(Msg);
  }
}

// ---- TDialog ---------------------------------------------------------------------

SPCC_DEFINE_CLASS(TDialog) {}

// Dialogs default to a dialog border, only a system menu, and centering on the screen.
void TDialog::SetupComponent() {
  inherited::SetupComponent();
  SetBorderStyle(bsDialog);
  SetBorderIcons(biSystemMenu);
  SetPosition(poScreenCenter);
}

// ---- TApplication --------------------------------------------------------------------

SPCC_DEFINE_CLASS(TApplication) {}

// Sets the global first, then the anchor block and a message queue. If a queue cannot be created,
// the current one is used and ownQueue_ stays false, so the destructor neither destroys it nor
// terminates. The form window class and the timer class are registered, and an input hook is
// installed. dbcs_ is true only when the environment query succeeds and its first range is
// non-zero. A help manager that fails to load leaves helpModule_ unset.
void TApplication::SetupComponent() {
  inherited::SetupComponent();
  Application = this;
  hab_ = WinInitialize(0);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ownQueue_ = hmq_ != 0;
  if (!hmq_) hmq_ = HMQ_CURRENT;
  WinRegisterClass(hab_, kWindowClass, &TControl::WindowProc, CS_SIZEREDRAW, 8);
  WinRegisterClass(hab_, "SPCC.Timer", &TimerProc, 0, 0);
  WinSetHook(hab_, hmq_, HK_INPUT, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&TControl::InputHook)), 0);
  COUNTRYCODE cc{0, 0};
  char ranges[12] = {};
  dbcs_ = DosQueryDBCSEnv(sizeof ranges, &cc, ranges) == NO_ERROR && ranges[0] != 0 && ranges[1] != 0;
  // The help manager is loaded along LIBPATH, so its file is in use while
  // the program runs; a module that cannot be loaded leaves no help.
  char failed[256] = {};
  HMODULE h = 0;
  if (DosLoadModule(failed, sizeof failed, "HELPMGR", &h) == NO_ERROR) helpModule_ = h;
  ExitProcess = [](int code) { std::exit(code); };
  for (auto& form : PendingAutoForms()) autoForms_.push_back(std::move(form));
  PendingAutoForms().clear();
}

// Undoes SetupComponent. The queue and the anchor block are released only when this object created
// the queue.
TApplication::~TApplication() {
  WinReleaseHook(hab_, hmq_, HK_INPUT, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&TControl::InputHook)), 0);
  if (helpModule_) DosFreeModule(helpModule_);
  if (ownQueue_) {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  if (Application == this) Application = nullptr;
}

// Blocks until a message arrives. It returns false, and marks the application terminated, when
// WinGetMsg meets WM_QUIT.
bool TApplication::HandleMessage() {
  QMSG q;
  if (!WinGetMsg(hab_, &q, 0, 0, 0)) {
    terminated_ = true;
    return false;
  }
  WinDispatchMsg(hab_, &q);
  return true;
}

// Dispatches only the messages already queued, without waiting. A WM_QUIT is taken off the queue,
// marks termination and stops the drain.
void TApplication::ProcessMessages() {
  QMSG q;
  while (WinPeekMsg(hab_, &q, 0, 0, 0, PM_REMOVE)) {
    if (q.msg == WM_QUIT) {
      terminated_ = true;
      break;
    }
    WinDispatchMsg(hab_, &q);
  }
}

// The posted WM_QUIT wakes a HandleMessage that is blocked in WinGetMsg.
void TApplication::Terminate() {
  terminated_ = true;
  WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
}

// Creates auto forms in registration order. A slot that already holds a form is reused, and the
// first form becomes the main form unless one is set. A std::exception that escapes shows a box,
// and then Run returns.
void TApplication::Run() {
  try {
    for (auto& [make, slot] : autoForms_) {
      TForm* f = slot ? *slot : nullptr;
      if (!f) {
        f = make();
        if (slot) *slot = f;
      }
      if (!mainForm_) mainForm_ = f;
    }
    terminated_ = false;
    if (mainForm_) mainForm_->Show();
    while (!terminated_ && HandleMessage()) {
    }
  } catch (const std::exception& e) {
    WinMessageBox(HWND_DESKTOP, 0, e.what(), "Exception occured", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
  }
}

// exceptionDepth_ lets only one exception box show at a time. An exception raised while a box is
// open is dropped after its window is validated. Answering yes ends the program through
// ExitProcess with code 1.
void TApplication::HandleException(const std::exception& E, HWND Window) {
  // The box's own repaint must not raise again: what was to be painted
  // counts as painted.
  if (Window) WinValidateRect(Window, nullptr, TRUE);
  if (exceptionDepth_ > 0) return;
  ++exceptionDepth_;
  std::string text = std::string(E.what()) + "\n\nTerminate program ?";
  ULONG r = MessageBox(text, "Critical Error", MB_YESNO | MB_ERROR | MB_DEFBUTTON2 | MB_MOVEABLE,
                      TControl::FromHandle(Window));
  --exceptionDepth_;
  if (r == MBID_YES && ExitProcess) ExitProcess(1);
}

// The owner is the visible form of Within, else the active window. After the box closes, that
// owner is activated again, and the focus that was there before is restored if it moved and is
// still usable.
ULONG MessageBox(const std::string& Text, const std::string& Caption, ULONG Style, TControl* Within) {
  TForm* form = Within ? Within->ParentForm() : nullptr;
  HWND owner = form && form->HandleAllocated() && form->Visible() ? form->Handle() : WinQueryActiveWindow(HWND_DESKTOP);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  ULONG r = WinMessageBox(HWND_DESKTOP, owner, Text.c_str(), Caption.c_str(), 0, Style);
  if (owner && WinIsWindowVisible(owner) && WinIsWindowEnabled(owner)) WinSetActiveWindow(HWND_DESKTOP, owner);
  if (focus && WinIsWindowVisible(focus) && WinIsWindowEnabled(focus) && WinQueryFocus(HWND_DESKTOP) != focus)
    WinSetFocus(HWND_DESKTOP, focus);
  return r;
}

// ---- TScreen ------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TScreen) {}

// Fonts made by MakeFont are owned by the screen and deleted here.
TScreen::~TScreen() {
  for (TFont* f : fonts_) delete f;
  if (Screen == this) Screen = nullptr;
}

int32_t TScreen::Width() const { return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN); }
int32_t TScreen::Height() const { return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN); }

void TScreen::SetCursor(TCursor v) {
  cursor_ = v;
  WinSetPointer(HWND_DESKTOP, CursorHandle(v));
}

// Added cursors are numbered from 1 in order: the first AddCursor returns 1, and CursorHandle(1)
// gives cursors_[0].
TCursor TScreen::AddCursor(HPOINTER Pointer) {
  cursors_.push_back(Pointer);
  return static_cast<TCursor>(cursors_.size());
}

// A positive number past the added cursors gives 0. Zero and the negative built-in cursors map to
// system pointers, and any one not listed gets the arrow.
HPOINTER TScreen::CursorHandle(TCursor c) const {
  if (c > 0) return static_cast<size_t>(c) <= cursors_.size() ? cursors_[static_cast<size_t>(c) - 1] : 0;
  LONG id = SPTR_ARROW;
  switch (c) {
    case crIBeam: id = SPTR_TEXT; break;
    case crHourGlass: id = SPTR_WAIT; break;
    case crSize: id = SPTR_MOVE; break;
    case crSizeNESW: id = SPTR_SIZENESW; break;
    case crSizeNS: id = SPTR_SIZENS; break;
    case crSizeNWSE: id = SPTR_SIZENWSE; break;
    case crSizeWE:
    case crHeaderSizing: id = SPTR_SIZEWE; break;
    default: break;
  }
  return WinQuerySysPointer(HWND_DESKTOP, id, FALSE);
}

// Fonts are cached by size, attributes and face, the face matched without case; a hit returns the
// cached object. Metrics are measured in a temporary memory presentation space under logical font
// id 1, which is removed before return.
TFont* TScreen::MakeFont(const FATTRS& fat, const std::string& face, int32_t size, TFontAttributes attrs) {
  for (TFont* f : fonts_)
    if (f->size_ == size && f->attrs_ == attrs && detail::EqualsNoCase(f->face_, face)) return f;
  auto* f = new TFont(face, size, attrs);
  f->fat_ = fat;
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL sz{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &sz, PU_PELS | GPIA_ASSOC);
  FATTRS a = fat;
  GpiCreateLogFont(hps, nullptr, 1, &a);
  GpiSetCharSet(hps, 1);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  f->height_ = fm.lMaxBaselineExt;
  f->descender_ = fm.lMaxDescender;
  f->width_ = fm.lAveCharWidth;
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, 1);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
  fonts_.push_back(f);
  return f;
}

// Suffixes are peeled from the right while they name attributes, ignoring case. The first other
// suffix stays part of the face: "Face.Part.BOLD" gives face "Face.Part" with bold. An empty face
// or a non-positive size gives null.
TFont* TScreen::GetFontFromPointSize(const std::string& Face, int32_t PointSize) {
  // "Face.BOLD.ITALIC": the suffixes are attributes.
  std::string face = Face;
  TFontAttributes attrs = 0;
  for (;;) {
    size_t dot = face.rfind('.');
    if (dot == std::string::npos) break;
    std::string suffix = face.substr(dot + 1);
    if (detail::EqualsNoCase(suffix, "BOLD")) attrs |= faBold;
    else if (detail::EqualsNoCase(suffix, "ITALIC")) attrs |= faItalic;
    else if (detail::EqualsNoCase(suffix, "UNDERSCORE")) attrs |= faUnderscore;
    else if (detail::EqualsNoCase(suffix, "STRIKEOUT")) attrs |= faStrikeOut;
    else break;
    face.resize(dot);
  }
  if (face.empty() || PointSize <= 0) return nullptr;
  USHORT sel = 0;
  if (attrs & faBold) sel |= FATTR_SEL_BOLD;
  if (attrs & faItalic) sel |= FATTR_SEL_ITALIC;
  if (attrs & faUnderscore) sel |= FATTR_SEL_UNDERSCORE;
  if (attrs & faStrikeOut) sel |= FATTR_SEL_STRIKEOUT;
  FATTRS fat{};
  if (!GpiLayerFontAttrs(face.c_str(), PointSize, sel, &fat)) return nullptr;
  // The face the layer resolved is used when it fills one, so the cache key is the resolved face.
  return MakeFont(fat, fat.szFacename[0] ? std::string(fat.szFacename) : face, PointSize, attrs);
}

// "10.Face.Bold" gives size 10 and passes "Face.Bold" on. The part before the first dot must be
// all digits. A size over 1000 or an empty prefix gives null, and "0.Face" fails later on its
// size.
TFont* TScreen::GetFontFromName(const std::string& FontName) {
  size_t dot = FontName.find('.');
  if (dot == std::string::npos || dot == 0) return nullptr;
  int32_t size = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (FontName[i] < '0' || FontName[i] > '9') return nullptr;
    size = size * 10 + (FontName[i] - '0');
    if (size > 1000) return nullptr;
  }
  return GetFontFromPointSize(FontName.substr(dot + 1), size);
}

// The requested attributes become suffixes on Src's face at Src's size. If that font cannot be
// made, Src itself is returned. A null Src means the default font.
TFont* TScreen::CreateCompatibleFont(TFont* Src, TFontAttributes Attributes) {
  if (!Src) Src = DefaultFont();
  std::string face = Src->FaceName();
  if (Attributes & faBold) face += ".BOLD";
  if (Attributes & faItalic) face += ".ITALIC";
  if (Attributes & faUnderscore) face += ".UNDERSCORE";
  if (Attributes & faStrikeOut) face += ".STRIKEOUT";
  TFont* f = GetFontFromPointSize(face, Src->PointSize());
  return f ? f : Src;
}

TFont* TScreen::DefaultFont() {
  TFont* f = GetFontFromPointSize("System Proportional", 10);
  if (!f) {
    // A table without that face: the PS's default font stands for it.
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    f = MakeFont(fat, "System Proportional", 10, 0);
  }
  return f;
}

TControl* TScreen::ActiveForm() const { return TControl::FromHandle(WinQueryActiveWindow(HWND_DESKTOP)); }

// Starts at the deepest window under the point and walks up its parents until one belongs to a
// control, so points over unregistered inner windows give the enclosing control.
TControl* TScreen::ControlAtPos(TPoint p) {
  POINTL pt{p.X, p.Y};
  HWND w = WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE);
  for (; w; w = WinQueryWindow(w, QW_PARENT)) {
    if (TControl* c = TControl::FromHandle(w)) return c;
  }
  return nullptr;
}

// ---- TTimer -------------------------------------------------------------------------------

SPCC_DEFINE_CLASS(TTimer) {
  // Intervals are kept unsigned; the property reads and writes them as int32.
  b.Integer("Interval", [](const TTimer& t) { return static_cast<int32_t>(t.Interval()); },
            [](TTimer& t, int32_t v) { t.SetInterval(static_cast<uint32_t>(v)); })
      .Default(1000);
  b.Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(false);
  b.Event("OnTimer", &TTimer::OnTimer);
}

// The timer needs the application's anchor block to start.
void TTimer::SetupComponent() {
  inherited::SetupComponent();
  InitApplication();
}

// Stops timer id 1, removes the window from the map so that TimerProc ignores it, then destroys
// the window.
TTimer::~TTimer() {
  if (hwnd_) {
    WinStopTimer(Application ? Application->Hab() : 0, hwnd_, 1);
    Timers().erase(hwnd_);
    WinDestroyWindow(hwnd_);
  }
}

void TTimer::SetInterval(uint32_t v) {
  interval_ = v;
  Restart();
}

void TTimer::SetEnabled(bool v) {
  enabled_ = v;
  Restart();
}

// Always stops the running timer first, so any change of Interval or Enabled restarts the count.
// The object window is created on first need, only when the timer is enabled, has a non-zero
// interval and the component is not designing. A window that cannot be created leaves the timer
// off.
void TTimer::Restart() {
  HAB hab = Application ? Application->Hab() : 0;
  if (hwnd_) WinStopTimer(hab, hwnd_, 1);
  if (!enabled_ || interval_ == 0 || (ComponentState() & csDesigning)) return;
  if (!hwnd_) {
    hwnd_ = WinCreateWindow(HWND_OBJECT, "SPCC.Timer", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
    if (!hwnd_) return;
    Timers()[hwnd_] = this;
  }
  id_ = WinStartTimer(hab, hwnd_, 1, interval_);
}

void TTimer::Timer() { OnTimer(this); }

}  // namespace spcc
