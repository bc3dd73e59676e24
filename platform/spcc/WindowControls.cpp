// Controls over windows of the layer: windows created when needed, the
// message entry points (the class library's own window class and an input
// hook for the standard control classes), geometry and alignment, colours
// and fonts inherited from the parent, painting, mouse, keys and focus.
#include "spcc/WindowControls.h"

#include <algorithm>
#include <unordered_map>

namespace spcc {

namespace {

// Wraps presentation manager windows in controls. Messages reach a control in two ways. Windows of
// the library's own class come through WindowProc. For standard-class windows, InputHook catches
// mouse and character messages from the queue before dispatch. Both paths run WndProc and then
// DefaultHandler, which for a standard window dispatches the held queue message itself. A map from
// window handle to control serves the hook, FromHandle and child notifications. Windows are
// created on demand from the parent down. Realign docks aligned children in bottom-up coordinates,
// and colours and font flow down through ParentChanged until a control sets its own.
constexpr PCSZ kWindowClass = "SPCC.Window";
// The controls that have a window, keyed by window handle. A function-local static exists before
// first use. CreateHandleNow and RegisterWindow add entries, and DestroyHandle erases them.
std::unordered_map<HWND, TControl*>& Windows() {
  static std::unordered_map<HWND, TControl*> m;
  return m;
}
// The control whose window WinCreateWindow is building on this thread. WM_CREATE arrives before
// the window pointer is set, so WindowProc falls back to this.
thread_local TControl* g_creating = nullptr;

// The halves are read as signed values, so points left of or below a window come out negative:
// 0xFFFF gives -1.
int16_t S1(MPARAM mp) { return static_cast<int16_t>(SHORT1FROMMP(mp)); }
int16_t S2(MPARAM mp) { return static_cast<int16_t>(SHORT2FROMMP(mp)); }

// Only the shift, control and alt flags of a key-control word count; all other bits are ignored.
TShiftState ShiftFromKC(USHORT kc) {
  TShiftState s = 0;
  if (kc & KC_SHIFT) s |= ssShift;
  if (kc & KC_CTRL) s |= ssCtrl;
  if (kc & KC_ALT) s |= ssAlt;
  return s;
}

// Exceptions stop here and do not cross back into the system. With no application object, they are
// dropped.
void Report(const std::exception& e, HWND hwnd) {
  if (Application) Application->HandleException(e, hwnd);
}

}  // namespace

// ---- Message entry points --------------------------------------------------

MRESULT EXPENTRY TControl::WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // QWL_USER holds the control once CreateHandleNow or RegisterWindow has set it.
  TControl* c = static_cast<TControl*>(WinQueryWindowPtr(hwnd, QWL_USER));
  // During WM_CREATE the pointer is not yet set, so the control under construction answers
  // instead.
  if (!c && msg == WM_CREATE && g_creating) c = g_creating;
  if (!c) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // The result starts null and Handled starts false. DefaultHandler runs only when WndProc left
  // the message unhandled.
  TMessage m{msg, mp1, mp2, nullptr, false};
  try {
    c->WndProc(m);
    if (!m.Handled) c->DefaultHandler(m);
  } catch (const std::exception& e) {
    Report(e, hwnd);
  } catch (...) {
    Report(rtl::Exception("Unknown exception"), hwnd);
  }
  // After an exception, the result is whatever was set before it was thrown.
  return m.Result;
}

// Returning TRUE tells the system the message is done, so it is not dispatched again.
// DefaultHandler dispatches it itself when the control lets it through.
BOOL EXPENTRY TControl::InputHook(HAB, PQMSG q, ULONG fs) {
  // Only messages being removed from the queue count, so a peek does not run the handlers a second
  // time.
  if (fs != PM_REMOVE || !q || !q->hwnd) return FALSE;
  if (!((q->msg >= WM_MOUSEFIRST && q->msg <= WM_MOUSELAST) || q->msg == WM_CHAR)) return FALSE;
  auto it = Windows().find(q->hwnd);
  // Windows of the library's own class are left to normal dispatch, which reaches WindowProc.
  if (it == Windows().end() || !it->second->standard_) return FALSE;
  TControl* c = it->second;
  TMessage m{q->msg, q->mp1, q->mp2, nullptr, false};
  // currentQmsg_ lets DefaultHandler dispatch this very queue message. The earlier value is kept
  // for nested calls.
  PQMSG saved = c->currentQmsg_;
  c->currentQmsg_ = q;
  try {
    c->WndProc(m);
    if (!m.Handled) c->DefaultHandler(m);
  } catch (const std::exception& e) {
    Report(e, q->hwnd);
  }
  // A handler may have destroyed the window, so the control is only touched while its handle is
  // still in the map.
  if (Windows().count(q->hwnd)) c->currentQmsg_ = saved;
  return TRUE;
}

// For windows made outside CreateHandleNow, so that both the map and the window pointer find the
// control.
void TControl::RegisterWindow(HWND hwnd, TControl* c) {
  Windows()[hwnd] = c;
  WinSetWindowPtr(hwnd, QWL_USER, c);
}

// A frame handle without its own entry resolves through its FID_CLIENT child.
TControl* TControl::FromHandle(HWND hwnd) {
  auto it = Windows().find(hwnd);
  if (it != Windows().end()) return it->second;
  HWND client = hwnd ? WinWindowFromID(hwnd, FID_CLIENT) : 0;
  if (client) {
    it = Windows().find(client);
    if (it != Windows().end()) return it->second;
  }
  return nullptr;
}

// ---- TControl ------------------------------------------------------------------

SPCC_DEFINE_CLASS(TControl) {
  // Bounds are given as left, bottom, width and height, matching the system's bottom-up
  // coordinates.
  b.Integer("Left", &TControl::Left, &TControl::SetLeft);
  b.Integer("Bottom", &TControl::Bottom, &TControl::SetBottom);
  b.Integer("Width", &TControl::Width, &TControl::SetWidth);
  b.Integer("Height", &TControl::Height, &TControl::SetHeight);
  b.Enum("Align", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}, &TControl::Align,
         &TControl::SetAlign)
      .Default(0);
  b.String("Caption", [](const TControl& c) { return c.Caption(); },
           [](TControl& c, const ShortString& v) { c.SetCaption(v); });
  b.Integer("Color", &TControl::Color, &TControl::SetColor).NamedValues(ColorIdents()).Default(clDlgWindow);
  b.Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
  b.Integer("PenColor", &TControl::PenColor, &TControl::SetPenColor).NamedValues(ColorIdents()).Default(clWindowText);
  b.Boolean("ParentPenColor", &TControl::ParentPenColor, &TControl::SetParentPenColor).Default(false);
  b.Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  b.Boolean("Visible", &TControl::Visible, [](TControl& c, bool v) { c.SetVisible(v); }).Default(true);
  b.Boolean("Enabled", &TControl::Enabled, [](TControl& c, bool v) { c.SetEnabled(v); }).Default(true);
  // The stored TabOrder is the last requested value, not the position that TabOrder() computes
  // from the sibling list.
  b.Integer("TabOrder", [](const TControl& c) { return c.tabOrder_; }, &TControl::SetTabOrder).Default(-1);
  b.Boolean("TabStop", &TControl::TabStop, &TControl::SetTabStop).Default(false);
  b.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(0);
  b.Event("OnClick", &TControl::OnClick);
  b.Event("OnDblClick", &TControl::OnDblClick);
  b.Event("OnEnter", &TControl::OnEnter);
  b.Event("OnExit", &TControl::OnExit);
  b.Event("OnResize", &TControl::OnResize);
  b.Event("OnShow", &TControl::OnShow);
  b.Event("OnMouseDown", &TControl::OnMouseDown);
  b.Event("OnMouseUp", &TControl::OnMouseUp);
  b.Event("OnMouseClick", &TControl::OnMouseClick);
  b.Event("OnMouseDblClick", &TControl::OnMouseDblClick);
  b.Event("OnMouseMove", &TControl::OnMouseMove);
  b.Event("OnKeyPress", &TControl::OnKeyPress);
  b.Event("OnPaint", &TControl::OnPaint);
  b.Inert({"Hint", "ShowHint", "ParentShowHint", "PopupMenu", "DragCursor", "DragMode", "ShowDragRects",
           "OnCanDrag", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnFontChange",
           "OnSetupShow", "OnScan", "ZOrder"});
}

TControl::~TControl() {
  // csDestroying is set first, so children leaving do not make this control realign. Each child's
  // SetParent(nullptr) removes it from controls_, so the loop ends.
  SetState(csDestroying);
  if (handle_) DestroyHandle();
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
  if (parent_) SetParent(nullptr);
}

// The font starts as the screen's default. ParentChanged replaces it once a parent is set while
// ParentFont is true.
void TControl::SetupComponent() {
  inherited::SetupComponent();
  InitApplication();
  font_ = Screen->DefaultFont();
}

void TControl::Loaded() {
  inherited::Loaded();
  // SetParent skips window creation while loading, so the window is made here once the parent has
  // one.
  if (parent_ && parent_->HandleAllocated() && !handle_) CreateHandleNow();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// A component that is not a control gives null, which detaches this control.
void TControl::SetParentComponent(TComponent* Value) { SetParent(dynamic_cast<TControl*>(Value)); }

// An rnFont entry gives a face, point size and attributes, and nonzero attributes make a derived
// font. If no font is found, the current font stays. Other entries go to the base class.
void TControl::ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) {
  if (ResName == "rnFont") {
    TFontBlock f = DecodeFontBlock(Data, DataLen);
    std::string face = f.FaceName.str();
    TFont* font = Screen->GetFontFromPointSize(face, f.PointSize);
    if (font && f.Attributes) font = Screen->CreateCompatibleFont(font, f.Attributes);
    if (font) SetFont(font);
    return;
  }
  inherited::ReadSCUResource(ResName, Data, DataLen);
}

bool TControl::WriteSCUResource(TResourceStream& Stream) {
  if (!inherited::WriteSCUResource(Stream)) return false;
  // The font is written only when this control set its own. An inherited font comes again from the
  // parent on load.
  if (!parentFont_ && font_) {
    TFontBlock f;
    f.PointSize = font_->PointSize();
    f.Attributes = font_->Attributes();
    f.FaceName = font_->FaceName();
    std::vector<uint8_t> b = EncodeFontBlock(f);
    Stream.NewResourceEntry("rnFont", b.data(), static_cast<uint32_t>(b.size()));
  }
  return true;
}

void TControl::SetParent(TControl* Value) {
  if (Value == parent_) return;
  // The window is a child of the old parent's window, so it is destroyed on leaving. The old
  // parent realigns unless it is itself being destroyed.
  if (parent_) {
    if (handle_) DestroyHandle();
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (align_ != alNone && !(parent_->ComponentState() & csDestroying)) parent_->Realign();
  }
  parent_ = Value;
  // On joining, the control inherits colours and font. It gets a window at once if the parent has
  // one and it is not loading. Then the parent places its aligned controls.
  if (parent_) {
    parent_->controls_.push_back(this);
    ParentChanged();
    if (parent_->HandleAllocated() && !(ComponentState() & csLoading)) CreateHandleNow();
    if (align_ != alNone) parent_->Realign();
  }
}

TControl* TControl::Controls(int Index) const {
  // Out-of-range indices throw: with 3 children, index 3 fails.
  if (Index < 0 || Index >= ControlCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return controls_[static_cast<size_t>(Index)];
}

TForm* TControl::ParentForm() {
  // Walks up from this control itself and returns the nearest form, or null.
  for (TControl* c = this; c; c = c->parent_)
    if (auto* f = dynamic_cast<TForm*>(c)) return f;
  return nullptr;
}

// Windows are made from the top down. The parent's creation may already have made this one through
// CreateWnd, hence the second check.
void TControl::HandleNeeded() {
  if (handle_) return;
  if (parent_) {
    parent_->HandleNeeded();
    if (!handle_) CreateHandleNow();
  } else {
    CreateHandleNow();
  }
}

// Ids count up from 0x100, one per call, for children that ask for no id of their own.
int32_t TControl::NextChildId() { return 0x100 + nextId_++; }

// State bits added to the style from CreateParams.
ULONG TControl::WindowStyle() const {
  ULONG s = 0;
  if (visible_) s |= WS_VISIBLE;
  if (!enabled_) s |= WS_DISABLED;
  if (tabStop_) s |= WS_TABSTOP;
  return s;
}

// A subclass that fills WinClass gets a standard control. An empty class means the library's own
// window class.
void TControl::CreateParams(TCreateParams& Params) { Params.Style = WS_CLIPCHILDREN; }

void TControl::CreateHandleNow() {
  if (handle_) return;
  // Forms build their frame and client themselves.
  if (auto* f = dynamic_cast<TForm*>(this)) {
    f->CreateFrame();
    return;
  }
  // Without a parent client window, nothing is created and no error is raised. HandleNeeded
  // creates the parents first.
  if (!parent_ || !parent_->ClientHandle()) return;
  TCreateParams p;
  CreateParams(p);
  ULONG id = p.Id ? p.Id : static_cast<ULONG>(parent_->NextChildId());
  standard_ = !p.WinClass.empty();
  // The parent's client is both parent and owner, so WM_CONTROL and WM_COMMAND from this window go
  // to it.
  HWND owner = parent_->ClientHandle();
  TControl* saved = g_creating;
  g_creating = this;
  // WindowBounds works on copies, so the stored bounds stay unchanged.
  int32_t l = left_, b = bottom_, w = width_, hh = height_;
  WindowBounds(l, b, w, hh);
  HWND h = WinCreateWindow(owner, standard_ ? p.WinClass.c_str() : kWindowClass, caption_.c_str(),
                           p.Style | WindowStyle(), l, b, w, hh, owner, HWND_BOTTOM, id,
                           p.CtlData.empty() ? nullptr : p.CtlData.data(), nullptr);
  // Restored before the error check, so a failure still leaves the outer creation's value in
  // place.
  g_creating = saved;
  // The error number shown is the low word of the last error.
  if (!h)
    throw rtl::Exception("Cannot create the window of " + (Name().str().empty() ? ClassName() : Name().str()) +
                         " (error " + std::to_string(WinGetLastError(Application ? Application->Hab() : 0) & 0xFFFF) +
                         ")");
  handle_ = h;
  Windows()[h] = this;
  WinSetWindowPtr(h, QWL_USER, this);
  // Colours go to a standard window as presentation parameters. Then CreateWnd gives the children
  // windows and places the aligned ones.
  UpdateWindowColors();
  CreateWnd();
}

void TControl::CreateWnd() {
  // Loops over a copy of the list, so changes to controls_ during creation cannot invalidate the
  // loop.
  for (TControl* c : std::vector<TControl*>(controls_)) c->CreateHandleNow();
  Realign();
}

void TControl::DestroyWnd() {}

void TControl::DestroyHandle() {
  // Children go first. The map entries and the client's window pointer are cleared before
  // WinDestroyWindow, so the hook and FromHandle no longer reach this control.
  if (!handle_) return;
  for (TControl* c : std::vector<TControl*>(controls_)) c->DestroyHandle();
  DestroyWnd();
  HWND h = handle_;
  HWND client = ClientHandle();
  Windows().erase(h);
  Windows().erase(client);
  WinSetWindowPtr(client, QWL_USER, nullptr);
  handle_ = 0;
  // ClientHandle was read before handle_ was zeroed. A form also forgets its client here.
  if (auto* f = dynamic_cast<TForm*>(this)) f->client_ = 0;
  WinDestroyWindow(h);
}

void TControl::SetupShow() {
  // Only passes the call down the tree.
  for (TControl* c : std::vector<TControl*>(controls_)) c->SetupShow();
}

// ---- Geometry -----------------------------------------------------------------

void TControl::ApplyBounds() {
  // Without a window, the bounds are only stored. CreateHandleNow applies them later.
  if (!handle_) return;
  int32_t l = left_, b = bottom_, w = width_, h = height_;
  WindowBounds(l, b, w, h);
  WinSetWindowPos(handle_, 0, l, b, w, h, SWP_MOVE | SWP_SIZE);
}

// A move only lets the parent realign. A size change also realigns this control's children and,
// outside loading, raises OnResize.
void TControl::SetBounds(int32_t ALeft, int32_t ABottom, int32_t AWidth, int32_t AHeight) {
  bool sized = AWidth != width_ || AHeight != height_;
  bool moved = ALeft != left_ || ABottom != bottom_;
  if (!sized && !moved) return;
  left_ = ALeft;
  bottom_ = ABottom;
  width_ = AWidth;
  height_ = AHeight;
  ApplyBounds();
  // The parent's inAlign_ stops the loop that would follow when Realign itself calls SetBounds.
  if (parent_ && align_ != alNone && !parent_->inAlign_) parent_->Realign();
  if (sized) {
    Realign();
    if (!(ComponentState() & csLoading)) Resize();
  }
}

void TControl::SetAlign(TAlign v) {
  align_ = v;
  if (parent_) parent_->Realign();
}

// Visible children take strips from what is left of the client rectangle, in list order. alClient
// children get the remainder after all edge strips, clamped to zero. Example: with a client 200
// high, a 30-high alTop child gets bottom 170, and r.Top drops to 170. An alBottom child 20 high
// then gets bottom 0, and r.Bottom becomes 20. An alClient child gets 20 to 170, which is 150
// high.
void TControl::Realign() {
  // Guards against re-entry while children are being placed.
  if (inAlign_) return;
  inAlign_ = true;
  TRect r = ClientRect();
  for (TControl* c : controls_) {
    if (!c->visible_) continue;
    switch (c->align_) {
      case alTop: c->SetBounds(r.Left, r.Top - c->height_, r.Width(), c->height_); r.Top -= c->height_; break;
      case alBottom: c->SetBounds(r.Left, r.Bottom, r.Width(), c->height_); r.Bottom += c->height_; break;
      case alLeft: c->SetBounds(r.Left, r.Bottom, c->width_, r.Height()); r.Left += c->width_; break;
      case alRight: c->SetBounds(r.Right - c->width_, r.Bottom, c->width_, r.Height()); r.Right -= c->width_; break;
      default: break;
    }
  }
  for (TControl* c : controls_)
    if (c->visible_ && c->align_ == alClient) c->SetBounds(r.Left, r.Bottom, std::max(0, r.Width()), std::max(0, r.Height()));
  inAlign_ = false;
}

TPoint TControl::ClientToScreen(TPoint p) const {
  HWND h = ClientHandle();
  // Without a client window, the point comes back unchanged.
  if (!h) return p;
  POINTL pt{p.X, p.Y};
  WinMapWindowPoints(h, HWND_DESKTOP, &pt, 1);
  return TPoint{pt.x, pt.y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  HWND h = ClientHandle();
  if (!h) return p;
  POINTL pt{p.X, p.Y};
  WinMapWindowPoints(HWND_DESKTOP, h, &pt, 1);
  return TPoint{pt.x, pt.y};
}

void TControl::Resize() { OnResize(this); }

// ---- State ------------------------------------------------------------------------

void TControl::SetVisible(bool v) {
  // Realign skips invisible children, so a hidden aligned control gives its strip back.
  if (v == visible_) return;
  visible_ = v;
  if (handle_) WinShowWindow(handle_, v);
  if (parent_ && align_ != alNone) parent_->Realign();
}

bool TControl::Showing() const { return handle_ && WinIsWindowVisible(handle_); }

void TControl::SetEnabled(bool v) {
  enabled_ = v;
  if (handle_) WinEnableWindow(handle_, v);
}

void TControl::SetWindowText(const ShortString& s) {
  if (handle_) WinSetWindowText(handle_, s.c_str());
}

// Standard windows draw their own text. The library's windows are invalidated so that Paint draws
// the new caption.
void TControl::SetCaption(const ShortString& v) {
  caption_ = v;
  SetWindowText(v);
  if (handle_ && !standard_) Invalidate();
}

// ---- Colours and font ------------------------------------------------------------

void TControl::ParentChanged() {
  // Copies each property still marked as inherited, then recurses so grandchildren that inherit
  // from this control follow.
  if (!parent_) return;
  if (parentColor_) color_ = parent_->color_;
  if (parentPenColor_) penColor_ = parent_->penColor_;
  if (parentFont_) font_ = parent_->font_;
  for (TControl* c : controls_) c->ParentChanged();
  UpdateWindowColors();
  Invalidate();
}

void TControl::UpdateWindowColors() {
  // Only standard windows take colours as presentation parameters. The library's windows paint
  // with color_ in WndProc.
  if (!handle_ || !standard_) return;
  ULONG back = static_cast<ULONG>(ColorToRGB(color_)), fore = static_cast<ULONG>(ColorToRGB(penColor_));
  WinSetPresParam(handle_, PP_BACKGROUNDCOLOR, sizeof back, &back);
  WinSetPresParam(handle_, PP_FOREGROUNDCOLOR, sizeof fore, &fore);
}

void TControl::SetColor(TColor v) {
  // An explicit colour ends inheritance, and children that inherit pick it up.
  color_ = v;
  parentColor_ = false;
  for (TControl* c : controls_) c->ParentChanged();
  UpdateWindowColors();
  Invalidate();
}

void TControl::SetParentColor(bool v) {
  // Turning inheritance off keeps the current value. Turning it on copies from the parent at once.
  parentColor_ = v;
  if (v) ParentChanged();
}

void TControl::SetPenColor(TColor v) {
  penColor_ = v;
  parentPenColor_ = false;
  for (TControl* c : controls_) c->ParentChanged();
  UpdateWindowColors();
  Invalidate();
}

void TControl::SetParentPenColor(bool v) {
  parentPenColor_ = v;
  if (v) ParentChanged();
}

void TControl::SetFont(TFont* v) {
  // Null means the screen default, which still counts as this control's own font, so ParentFont
  // becomes false.
  if (!v) v = Screen->DefaultFont();
  font_ = v;
  parentFont_ = false;
  for (TControl* c : controls_) c->ParentChanged();
  FontChanged();
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v) ParentChanged();
}

// ---- Painting -------------------------------------------------------------------------

void TControl::Invalidate() {
  // TRUE also invalidates the child windows.
  if (handle_) WinInvalidateRect(ClientHandle(), nullptr, TRUE);
}

void TControl::InvalidateRect(const TRect& r) {
  if (!handle_) return;
  // RECTL takes the sides in left, bottom, right, top order.
  RECTL rc{r.Left, r.Bottom, r.Right, r.Top};
  WinInvalidateRect(ClientHandle(), &rc, TRUE);
}

void TControl::Update() {
  if (handle_) WinUpdateWindow(handle_);
}

void TControl::Paint(const TRect& rec) {
  // canvas_ is only set during WM_PAINT. The area is filled with the control's colour before
  // OnPaint draws over it.
  if (canvas_) canvas_->FillRect(rec, color_);
  OnPaint(this, rec);
}

// ---- Focus, order, capture ------------------------------------------------------------

void TControl::SetFocus() {
  // FocusTarget may redirect the focus. The form records the target as active even when no window
  // could be made for it.
  TControl* t = FocusTarget();
  if (!t) t = this;
  t->HandleNeeded();
  if (t->handle_) WinSetFocus(HWND_DESKTOP, t->handle_);
  if (TForm* f = ParentForm()) f->activeControl_ = t;
}

bool TControl::IsWithin(HWND hwnd, HWND ancestor) {
  // Climbs at most 64 parents, and hwnd itself counts as a match.
  for (int depth = 0; hwnd && depth < 64; ++depth, hwnd = WinQueryWindow(hwnd, QW_PARENT))
    if (hwnd == ancestor) return true;
  return false;
}

bool TControl::Focused() const { return handle_ && WinQueryFocus(HWND_DESKTOP) == handle_; }

bool TControl::CanFocus() const {
  // This control and every ancestor must be visible and enabled; no window is needed.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

void TControl::BringToFront() {
  // The end of the sibling list and the top of the z-order are both set.
  if (parent_) {
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
  }
  if (handle_) WinSetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

void TControl::SendToBack() {
  // The front of the sibling list and the bottom of the z-order are both set.
  if (parent_) {
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
  }
  if (handle_) WinSetWindowPos(handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
}

bool TControl::MouseCapture() const { return handle_ && WinQueryCapture(HWND_DESKTOP) == handle_; }

void TControl::SetMouseCapture(bool v) {
  if (!handle_) return;
  // Releasing clears the capture only when this window holds it, so another window's capture
  // stays.
  if (v)
    WinSetCapture(HWND_DESKTOP, handle_);
  else if (MouseCapture())
    WinSetCapture(HWND_DESKTOP, 0);
}

// Example: siblings A (tab stop), B (not a tab stop) and C (tab stop). C gives 1, B gives -1, and
// a control without a parent gives -1.
int32_t TControl::TabOrder() const {
  if (!parent_) return -1;
  auto& v = parent_->controls_;
  // The order among the siblings that are tab stops, in window order.
  int32_t n = 0;
  for (TControl* c : v) {
    if (c == this) return tabStop_ ? n : -1;
    if (c->tabStop_) ++n;
  }
  return -1;
}

// Example: with tab stops A and C, v = 1 inserts this control before C. A v past the count appends
// it. The window then goes behind its new predecessor in the list, or to the top when it is first.
void TControl::SetTabOrder(int32_t v) {
  tabOrder_ = v;
  if (!parent_ || v < 0) return;
  // Window order is tab order: move this control before the v-th tab stop.
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  int32_t n = 0;
  auto at = list.end();
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->tabStop_ && n++ == v) {
      at = it;
      break;
    }
  at = list.insert(at, this);
  if (handle_) {
    HWND behind = at == list.begin() ? HWND_TOP : (*(at - 1))->handle_;
    // A predecessor that has no window leaves the z-order as it is.
    if (behind) WinSetWindowPos(handle_, behind, 0, 0, 0, 0, SWP_ZORDER);
  }
}

void TControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (handle_) {
    // Changes the live style, so the dialog manager sees the change at once.
    ULONG s = WinQueryWindowULong(handle_, QWL_STYLE);
    WinSetWindowULong(handle_, QWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~ULONG(WS_TABSTOP)));
  }
}

// ---- Events ------------------------------------------------------------------------

void TControl::Click() { OnClick(this); }

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::MouseDblClick(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  OnMouseDblClick(this, Button, Shift, X, Y);
  // A left double click also raises OnDblClick.
  if (Button == mbLeft) OnDblClick(this);
}
void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) { OnMouseMove(this, Shift, X, Y); }
void TControl::KeyPress(char& Key) { OnKeyPress(this, Key); }
void TControl::DoEnter() { OnEnter(this); }
void TControl::DoExit() { OnExit(this); }

// Says whether any assigned event wants the message. Unwanted ones may go to the parent under
// ParentMouse. Every other mouse message, the double clicks included, falls to the default case.
bool TControl::MouseWanted(ULONG msg) const {
  switch (msg) {
    case WM_MOUSEMOVE: return OnMouseMove.Assigned();
    case WM_BUTTON1DOWN: case WM_BUTTON2DOWN: case WM_BUTTON3DOWN: return OnMouseDown.Assigned();
    case WM_BUTTON1UP: case WM_BUTTON2UP: case WM_BUTTON3UP:
      return OnMouseUp.Assigned() || OnMouseClick.Assigned() || OnClick.Assigned();
    default: return OnMouseDblClick.Assigned() || OnDblClick.Assigned();
  }
}

namespace {
// While a control passes a mouse message on to its parent (ParentMouse).
thread_local int passingMouseOn = 0;
}  // namespace

void TControl::HandleMouse(TMessage& Msg) {
  int32_t x = S1(Msg.Param1), y = S2(Msg.Param1);
  TShiftState shift = ShiftFromKC(SHORT2FROMMP(Msg.Param2));
  bool wanted = MouseWanted(Msg.Msg);
  // TRUE tells the system the library's window processed the message.
  mouseResult_ = MRFROMLONG(TRUE);
  // The down, up and double-click messages repeat every three per button, so the offset divided by
  // 3 picks the button. WM_BUTTON2DOWN minus WM_BUTTON1DOWN is 3, which gives 1, mbRight.
  auto button = [](ULONG m, ULONG first) {
    ULONG i = (m - first) / 3;
    return i == 0 ? mbLeft : i == 1 ? mbRight : mbMiddle;
  };
  // The pointer over this control: the screen's while it has one (an hour
  // glass), else the control's own. A window of the class library's own
  // shows it (the arrow for none) before MouseMove, which may put another
  // (the header's sizing arrow); a standard window shows its own after its
  // handling, and the control's over it.
  TCursor shown = Screen && Screen->Cursor() != crDefault ? Screen->Cursor() : cursor_;
  auto showPointer = [&] {
    // A move passed on from a child keeps the child's pointer.
    if (Screen && !passingMouseOn) WinSetPointer(HWND_DESKTOP, Screen->CursorHandle(shown));
  };
  switch (Msg.Msg) {
    case WM_MOUSEMOVE:
      if (!standard_) {
        showPointer();
        Msg.Handled = true;  // nothing left for the default handling, which would put the arrow back
        Msg.Result = MRFROMLONG(TRUE);
      }
      MouseMove(shift, x, y);
      break;
    case WM_BUTTON1DOWN: case WM_BUTTON2DOWN: case WM_BUTTON3DOWN:
      // Pressing a button on a library window that is a focusable tab stop focuses it first.
      if (!standard_ && tabStop_ && CanFocus()) SetFocus();
      MouseDown(button(Msg.Msg, WM_BUTTON1DOWN), shift, x, y);
      break;
    case WM_BUTTON1UP: case WM_BUTTON2UP: case WM_BUTTON3UP: {
      TMouseButton b = button(Msg.Msg, WM_BUTTON1UP);
      MouseUp(b, shift, x, y);
      OnMouseClick(this, b, shift, x, y);
      // A click needs a left-button release inside the bounds: x equal to width_ is outside.
      if (b == mbLeft && !standard_ && x >= 0 && y >= 0 && x < width_ && y < height_) Click();
      break;
    }
    default:
      MouseDblClick(button(Msg.Msg, WM_BUTTON1DBLCLK), shift, x, y);
      break;
  }
  if (!Msg.Handled) DefaultHandler(Msg);
  // After a standard window has set its own pointer, a non-default pointer for the control goes
  // over it.
  if (Msg.Msg == WM_MOUSEMOVE && standard_ && shown != crDefault) showPointer();
  // A standard window keeps the result of its own dispatch unless that result is null.
  if (!standard_ || Msg.Result == nullptr) Msg.Result = mouseResult_;
  // The point is mapped into the parent's client coordinates, and the parent's answer becomes the
  // result.
  if (!wanted && parentMouse_ && parent_ && parent_->ClientHandle() && handle_) {
    POINTL p{x, y};
    WinMapWindowPoints(handle_, parent_->ClientHandle(), &p, 1);
    // Counts nested passing so the parent's showPointer leaves the child's pointer in place.
    ++passingMouseOn;
    Msg.Result = WinSendMsg(parent_->ClientHandle(), Msg.Msg, MPFROM2SHORT(static_cast<USHORT>(p.x), static_cast<USHORT>(p.y)),
                            Msg.Param2);
    --passingMouseOn;
  }
}

void TControl::WndProc(TMessage& Msg) {
  switch (Msg.Msg) {
    case WM_CREATE:
      return;  // handled: 0 accepts the window
    case WM_PAINT: {
      // Standard windows paint themselves.
      if (standard_) return;
      RECTL rc{};
      HPS hps = WinBeginPaint(ClientHandle(), NULLHANDLE, &rc);
      TCanvas c(hps);
      c.SetFont(font_);
      c.Brush.Color = color_;
      c.Pen.Color = penColor_;
      // canvas_ points at this stack canvas only until WinEndPaint. The catch clears it and ends
      // painting before rethrowing, so neither step is skipped when Paint throws.
      canvas_ = &c;
      Msg.Handled = true;
      try {
        Paint(Rect(rc.xLeft, rc.yBottom, rc.xRight, rc.yTop));
      } catch (...) {
        canvas_ = nullptr;
        WinEndPaint(hps);
        throw;
      }
      canvas_ = nullptr;
      WinEndPaint(hps);
      return;
    }
    case WM_SIZE:
      // For library windows other than forms, WM_SIZE is marked handled, so it skips
      // WinDefWindowProc.
      if (!standard_ && !dynamic_cast<TForm*>(this)) Msg.Handled = true;
      return;
    case WM_QUERYDLGCODE:
      // A window of the class library's own takes the focus only as a tab
      // stop; the others (labels, bevels, pictures, group boxes, pages, the
      // progress bar) are statics to the dialog manager.
      if (standard_) break;
      Msg.Result = MRFROMLONG(tabStop_ ? 0 : DLGC_STATIC);
      Msg.Handled = true;
      return;
    case WM_SETFOCUS:
      // The low word of the second parameter is nonzero when the focus is gained.
      if (SHORT1FROMMP(Msg.Param2))
        DoEnter();
      else
        DoExit();
      return;
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(Msg.Param1);
      // Only key-down messages that carry a character count. A KeyPress handler that sets the key
      // to 0 swallows it, and the window never sees it.
      if ((fs & KC_CHAR) && !(fs & KC_KEYUP)) {
        char key = static_cast<char>(SHORT1FROMMP(Msg.Param2));
        KeyPress(key);
        if (key == 0) {
          Msg.Handled = true;
          Msg.Result = MRFROMLONG(TRUE);
        }
      }
      return;
    }
    case WM_CONTROL: {
      // The sender is looked up from the handle in the second parameter, falling back to the child
      // id in the first. The notification goes to that child, never to this control.
      TControl* c = FromHandle(static_cast<HWND>(reinterpret_cast<uintptr_t>(Msg.Param2)));
      if (!c || c == this) c = FromHandle(WinWindowFromID(ClientHandle(), SHORT1FROMMP(Msg.Param1)));
      if (c && c != this) c->Notify(Msg);
      return;
    }
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
      // The child's id is the low word of the first parameter.
      TControl* c = FromHandle(WinWindowFromID(ClientHandle(), SHORT1FROMMP(Msg.Param1)));
      if (c && c != this) c->Notify(Msg);
      return;
    }
    default:
      break;
  }
  if (Msg.Msg >= WM_MOUSEFIRST && Msg.Msg <= WM_MOUSELAST) HandleMouse(Msg);
}

void TControl::DefaultHandler(TMessage& Msg) {
  // Inside InputHook, a standard window's queue message is dispatched once with any parameters the
  // handlers changed. Later calls return without another dispatch.
  Msg.Handled = true;
  if (standard_ && currentQmsg_) {
    PQMSG q = currentQmsg_;
    currentQmsg_ = nullptr;  // the window's own handling runs once
    q->mp1 = Msg.Param1;
    q->mp2 = Msg.Param2;
    Msg.Result = WinDispatchMsg(Application ? Application->Hab() : 0, q);
    return;
  }
  // A standard window outside the hook gets no default handling here.
  if (standard_) return;
  Msg.Result = WinDefWindowProc(ClientHandle(), Msg.Msg, Msg.Param1, Msg.Param2);
}

// ---- TButtonControl ---------------------------------------------------------------

SPCC_DEFINE_CLASS(TButtonControl) {
  b.Integer("ModalResult", &TButtonControl::ModalResult, &TButtonControl::SetModalResult)
      .NamedValues({{"mrNone", 0}, {"mrOK", int32_t(mrOK)}, {"mrCancel", int32_t(mrCancel)},
                    {"mrAbort", int32_t(mrAbort)}, {"mrYes", int32_t(mrYes)}, {"mrNo", int32_t(mrNo)},
                    {"mrRetry", int32_t(mrRetry)}, {"mrIgnore", int32_t(mrIgnore)}})
      .Default(0);
  b.Boolean("Default", &TButtonControl::Default, &TButtonControl::SetDefault).Default(false);
  b.Boolean("Cancel", &TButtonControl::Cancel, &TButtonControl::SetCancel).Default(false);
}

bool TButtonControl::Default() const { return default_; }
bool TButtonControl::Cancel() const { return cancel_; }

// The form keeps one default button. Clearing resets the form only when this button was that
// default.
void TButtonControl::SetDefault(bool v) {
  default_ = v;
  if (TForm* f = ParentForm()) {
    if (v)
      f->SetDefaultButton(this);
    else if (f->DefaultButton() == this)
      f->SetDefaultButton(nullptr);
  }
}

void TButtonControl::SetCancel(bool v) {
  cancel_ = v;
  if (TForm* f = ParentForm()) {
    if (v)
      f->SetCancelButton(this);
    else if (f->CancelButton() == this)
      f->SetCancelButton(nullptr);
  }
}

void TButtonControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  TForm* f = ParentForm();
  // The cancel button takes DID_CANCEL as its window id, the id the dialog manager uses for
  // cancelling.
  if (f && f->CancelButton() == this) Params.Id = DID_CANCEL;
}

void TButtonControl::Click() {
  // A nonzero modal result goes to the form before OnClick runs.
  if (modalResult_ != mrNone)
    if (TForm* f = ParentForm()) f->SetModalResult(modalResult_);
  inherited::Click();
}

}  // namespace spcc
