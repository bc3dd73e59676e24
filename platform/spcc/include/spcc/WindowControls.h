// The class library's controls: components over windows of the layer,
// created when needed, forms and dialogs with modal results, the
// application object with its message loop, the screen and timers.
//
// Geometry is the platform's: Left and Bottom from the lower-left corner of
// the parent's client area, y upwards.
#ifndef SPCC_CONTROLS_H
#define SPCC_CONTROLS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pmwin.h"
#include "spcc/Classes.h"
#include "spcc/Graphics.h"

namespace spcc {

class TControl;
class TForm;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : uint32_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = uint32_t;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int32_t, int32_t>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int32_t, int32_t>;
using TKeyPressEvent = TEvent<TObject*, char&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

// Modal results.
using TModalResult = uint32_t;
constexpr TModalResult mrNone = 0, mrOK = 0x8032, mrCancel = 0x8033, mrAbort = 0x8034, mrYes = 0x8035,
                       mrNo = 0x8036, mrRetry = 0x8037, mrIgnore = 0x8038;

// Cursor numbers: 0 the normal pointer, negatives the system's, positives
// pointers added with Screen->AddCursor.
using TCursor = int32_t;
constexpr TCursor crDefault = 0, crArrow = -1, crCross = -2, crIBeam = -3, crSize = -4, crSizeNESW = -5,
                  crSizeNS = -6, crSizeNWSE = -7, crSizeWE = -8, crUpArrow = -9, crHourGlass = -11;

// What a window class a control is built on needs.
struct TCreateParams {
  std::string WinClass;    // empty: the class library's own window class
  ULONG Style = WS_CLIPCHILDREN;
  ULONG Id = 0;            // 0: the next free id in the parent
  std::vector<uint8_t> CtlData;
};

// A message as a control's handler sees it; Result is the answer.
struct TMessage {
  ULONG Msg = 0;
  MPARAM Param1 = nullptr;
  MPARAM Param2 = nullptr;
  MRESULT Result = nullptr;
  bool Handled = false;
};

class TControl : public TComponent {
  SPCC_CLASS(TControl, TComponent)

 public:
  ~TControl() override;
  void SetupComponent() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void ReadSCUResource(const ShortString& ResName, const void* Data, uint32_t DataLen) override;
  bool WriteSCUResource(TResourceStream& Stream) override;

  // ---- Parent, children, window
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* Value);
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const;
  TForm* ParentForm();
  // The window (0 until it is needed). HandleNeeded creates the parents'
  // windows first; a control whose parent has none yet waits for it.
  HWND Handle() const { return handle_; }
  bool HandleAllocated() const { return handle_ != 0; }
  void HandleNeeded();
  void DestroyHandle();
  // The window the children live in (a form's client).
  virtual HWND ClientHandle() const { return handle_; }
  static TControl* FromHandle(HWND hwnd);

  // ---- Geometry
  int32_t Left() const { return left_; }
  int32_t Bottom() const { return bottom_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetLeft(int32_t v) { SetBounds(v, bottom_, width_, height_); }
  void SetBottom(int32_t v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int32_t v) { SetBounds(left_, bottom_, v, height_); }
  void SetHeight(int32_t v) { SetBounds(left_, bottom_, width_, v); }
  virtual void SetBounds(int32_t ALeft, int32_t ABottom, int32_t AWidth, int32_t AHeight);
  virtual int32_t ClientWidth() const { return width_; }
  virtual int32_t ClientHeight() const { return height_; }
  virtual void SetClientWidth(int32_t v) { SetWidth(v); }
  virtual void SetClientHeight(int32_t v) { SetHeight(v); }
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  // Lays out the aligned children in the client area.
  void Realign();
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  // ---- State
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  const ShortString& Caption() const { return caption_; }
  virtual void SetCaption(const ShortString& v);
  virtual ShortString Text() const { return caption_; }
  virtual void SetText(const ShortString& v) { SetCaption(v); }

  // ---- Colours and font: Parent* takes the parent's and follows it.
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TColor PenColor() const { return penColor_; }
  void SetPenColor(TColor v);
  bool ParentPenColor() const { return parentPenColor_; }
  void SetParentPenColor(bool v);
  TFont* Font() const { return font_; }
  void SetFont(TFont* v);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  // ---- Painting
  void Invalidate();
  void InvalidateRect(const TRect& r);
  void Update();
  void Refresh() { Invalidate(); Update(); }
  // The canvas while Paint runs (nil otherwise).
  TCanvas* Canvas() const { return canvas_; }
  // Paints the area (control coordinates); the base fills it with Color.
  virtual void Paint(const TRect& rec);

  // ---- Focus, z-order, capture, cursor, tab order
  // Which control takes the focus when this one is given it; the base
  // answers itself.
  virtual TControl* FocusTarget() { return this; }
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;
  // Whether hwnd is ancestor or lies inside it.
  static bool IsWithin(HWND hwnd, HWND ancestor);
  void BringToFront();
  void SendToBack();
  bool MouseCapture() const;
  void SetMouseCapture(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v) { cursor_ = v; }
  int32_t TabOrder() const;
  void SetTabOrder(int32_t v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // A mouse message this control leaves unhandled (no event assigned) goes
  // on to its parent, in the parent's coordinates.
  bool ParentMouse() const { return parentMouse_; }
  void SetParentMouse(bool v) { parentMouse_ = v; }
  // The answer of the mouse message being handled (TRUE unless set).
  void SetMouseResult(MRESULT r) { mouseResult_ = r; }
  MRESULT MouseResult() const { return mouseResult_; }

  // ---- Events
  TNotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnResize, OnShow;
  TMouseEvent OnMouseDown, OnMouseUp, OnMouseClick, OnMouseDblClick;
  TMouseMoveEvent OnMouseMove;
  TKeyPressEvent OnKeyPress;
  TEvent<TObject*, const TRect&> OnPaint;

  // ---- Overridable steps
  // Window class, style, id and control data of the window to create.
  virtual void CreateParams(TCreateParams& Params);
  // The window was created (children follow) / is about to be destroyed.
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Before the window is first shown (forms: before ShowModal/Show).
  virtual void SetupShow();
  virtual void Resize();
  virtual void Click();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseDblClick(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void KeyPress(char& Key);
  virtual void DoEnter();
  virtual void DoExit();
  // Every message of the control's window (own class), and the input
  // messages of a window of a standard class. Calls DefaultHandler for what
  // it leaves.
  virtual void WndProc(TMessage& Msg);
  // The window class's own handling of the message being handled.
  virtual void DefaultHandler(TMessage& Msg);
  // A WM_CONTROL / WM_COMMAND / owner-draw message the parent got for this
  // control.
  virtual void Notify(TMessage& Msg) {}

  // Internal: the layer's message entry points.
  static MRESULT EXPENTRY WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  static BOOL EXPENTRY InputHook(HAB hab, PQMSG pQmsg, ULONG fs);
  // The window's style bits the control asks for besides CreateParams.
  ULONG WindowStyle() const;

 protected:
  void ParentChanged();  // colours and font inherited again
  // The window's place for the control's bounds (parent coordinates); the
  // base: the bounds themselves. A control whose window holds more than
  // its bounds (a combo box's drop-down list) widens it here.
  virtual void WindowBounds(int32_t& L, int32_t& B, int32_t& W, int32_t& H) const {}
  // Moves and sizes the window to WindowBounds.
  void ApplyBounds();
  // A window of a standard class draws with Color and PenColor as its
  // presentation colours (background, foreground).
  void UpdateWindowColors();
  virtual void FontChanged() { Invalidate(); }
  bool StandardClass() const { return standard_; }
  void SetWindowText(const ShortString& s);
  int32_t NextChildId();
  // Whether an event for the mouse message is assigned (else ParentMouse
  // passes it on).
  bool MouseWanted(ULONG msg) const;
  PQMSG currentQmsg_ = nullptr;
  static void RegisterWindow(HWND hwnd, TControl* c);
  void SetCanvas(TCanvas* c) { canvas_ = c; }

 private:
  friend class TForm;
  friend class TApplication;
  void CreateHandleNow();
  void HandleMouse(TMessage& Msg);
  TControl* parent_ = nullptr;
  std::vector<TControl*> controls_;
  HWND handle_ = 0;
  bool standard_ = false;
  int32_t left_ = 0, bottom_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true, enabled_ = true;
  ShortString caption_;
  TColor color_ = clDlgWindow, penColor_ = clWindowText;
  bool parentColor_ = false, parentPenColor_ = false, parentFont_ = true;
  TFont* font_ = nullptr;
  TCanvas* canvas_ = nullptr;
  TCursor cursor_ = crDefault;
  int32_t tabOrder_ = -1;
  bool tabStop_ = false;
  bool parentMouse_ = false;
  MRESULT mouseResult_ = nullptr;
  bool inAlign_ = false;
  int32_t nextId_ = 1;
};

// A control that can be pressed: it sets its form's modal result, and it
// can be the form's default (Enter) or cancel (Esc) button.
class TButtonControl : public TControl {
  SPCC_CLASS(TButtonControl, TControl)

 public:
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool Default() const;
  void SetDefault(bool v);
  bool Cancel() const;
  void SetCancel(bool v);
  // Sets the form's modal result (when it has one), then OnClick.
  void Click() override;
  void CreateParams(TCreateParams& Params) override;

 private:
  friend class TForm;
  TModalResult modalResult_ = mrNone;
  bool default_ = false, cancel_ = false;
};

// ---- Forms ------------------------------------------------------------------

enum TBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog };
enum TBorderIcon : uint32_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = uint32_t;
enum TPosition : uint8_t { poDesigned, poScreenCenter, poParentCenter };
enum TCloseAction : uint8_t { caNone, caHide, caFree };

// A top-level window: a frame with a client that holds the controls. Width
// and Height are the frame's; ClientWidth/Height the client's.
class TForm : public TControl {
  SPCC_CLASS(TForm, TControl)

 public:
  ~TForm() override;
  void SetupComponent() override;
  HWND ClientHandle() const override { return client_; }
  HWND Frame() const { return Handle(); }
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  void SetClientWidth(int32_t v) override;
  void SetClientHeight(int32_t v) override;
  void SetCaption(const ShortString& v) override;
  void SetVisible(bool v) override;

  // Shows the form as a modal dialog and runs the message loop until
  // ModalResult is set (a button's ModalResult, Close giving mrCancel);
  // answers it.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v);
  bool Modal() const { return modal_; }
  // Asks CloseQuery; hides the form (ends a modal one with mrCancel, and
  // closing the main form ends Application->Run).
  void Close();
  virtual bool CloseQuery();

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v) { borderStyle_ = v; }
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  // The frame icon: a pointer resource id of the program, 0 the application's.
  int32_t Icon() const { return icon_; }
  void SetIcon(int32_t v) { icon_ = v; }
  // Pressed by Enter / Esc (the platform's dialog keys).
  TButtonControl* DefaultButton() const { return defaultButton_; }
  void SetDefaultButton(TButtonControl* b);
  TButtonControl* CancelButton() const { return cancelButton_; }
  void SetCancelButton(TButtonControl* b);
  TControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TControl* c);

  TNotifyEvent OnCreate, OnClose, OnDestroy;
  TCloseQueryEvent OnCloseQuery;

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void SetupShow() override;
  void WndProc(TMessage& Msg) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void SetBounds(int32_t ALeft, int32_t ABottom, int32_t AWidth, int32_t AHeight) override;

 private:
  friend class TControl;
  void CreateFrame();
  void UpdateButtonIds();
  HWND client_ = 0;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool closeAsked_ = false;
  bool shownOnce_ = false;
  TBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = poDesigned;
  int32_t icon_ = 0;
  TButtonControl* defaultButton_ = nullptr;
  TButtonControl* cancelButton_ = nullptr;
  TControl* activeControl_ = nullptr;
};

// A form with a dialog border and only the system menu.
class TDialog : public TForm {
  SPCC_CLASS(TDialog, TForm)

 public:
  void SetupComponent() override;
};

// ---- Application ------------------------------------------------------------

class TApplication : public TComponent {
  SPCC_CLASS(TApplication, TComponent)

 public:
  ~TApplication() override;
  void SetupComponent() override;
  HAB Hab() const { return hab_; }
  HMQ Hmq() const { return hmq_; }
  // Forms created by Run when they do not exist yet; the first becomes the
  // main form. `Slot` is where the program keeps the form (may be nil).
  template <class T>
  void CreateForm(T** Slot) {
    autoForms_.push_back({[] { return static_cast<TForm*>(Create<T>(nullptr)); },
                          reinterpret_cast<TForm**>(Slot)});
  }
  void AddAutoForm(std::function<TForm*()> Make, TForm** Slot) { autoForms_.push_back({std::move(Make), Slot}); }
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* f) { mainForm_ = f; }
  // Creates the auto-created forms that do not exist yet, shows the main
  // form and runs the message loop until it is closed or Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the messages waiting now.
  void ProcessMessages();
  // One message (waits for it): false after WM_QUIT.
  bool HandleMessage();
  // The box for an exception escaping a handler: "Critical Error" with the
  // message and "Terminate program ?"; Yes ends the program.
  void HandleException(const std::exception& E, HWND Window = 0);
  // Exits the program when set (tests replace it).
  std::function<void(int)> ExitProcess;
  int32_t Icon() const { return icon_; }
  void SetIcon(int32_t v) { icon_ = v; }
  // Whether the country's character set is double-byte (DosQueryDBCSEnv).
  bool DBCSSystem() const { return dbcs_; }
  // The help module loaded along LIBPATH at start (0 when it could not be).
  HMODULE HelpModule() const { return helpModule_; }
  ShortString Title;

 private:
  friend class TForm;
  HAB hab_ = 0;
  HMQ hmq_ = 0;
  bool ownQueue_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<std::pair<std::function<TForm*()>, TForm**>> autoForms_;
  bool terminated_ = false;
  int32_t icon_ = 0;
  bool dbcs_ = false;
  HMODULE helpModule_ = 0;
  int exceptionDepth_ = 0;
};

// ---- Screen -------------------------------------------------------------------

class TScreen : public TComponent {
  SPCC_CLASS(TScreen, TComponent)

 public:
  ~TScreen() override;
  int32_t Width() const;
  int32_t Height() const;
  // The pointer shown over every control (crDefault: each control's own).
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  // A pointer added under the next free cursor number from 1.
  TCursor AddCursor(HPOINTER Pointer);
  HPOINTER CursorHandle(TCursor c) const;
  // A font of the face (without regard to case, ".BOLD" / ".ITALIC"
  // suffixes after it) at a point size; nil when the face does not exist.
  // The screen keeps the fonts.
  TFont* GetFontFromPointSize(const std::string& Face, int32_t PointSize);
  // "size.face[.Bold]"; nil when malformed or the face does not exist.
  TFont* GetFontFromName(const std::string& FontName);
  TFont* CreateCompatibleFont(TFont* Src, TFontAttributes Attributes);
  TFont* BoldFont(TFont* Src) { return CreateCompatibleFont(Src, Src ? Src->Attributes() | faBold : faBold); }
  // "System Proportional", 10 points.
  TFont* DefaultFont();
  TControl* ActiveForm() const;
  // The deepest visible control under a point of the screen, or nil.
  TControl* ControlAtPos(TPoint ScreenPoint);

 private:
  TFont* MakeFont(const FATTRS& fat, const std::string& face, int32_t size, TFontAttributes attrs);
  TCursor cursor_ = crDefault;
  std::vector<HPOINTER> cursors_;
  std::vector<TFont*> fonts_;
};

// ---- Timer ----------------------------------------------------------------------

class TTimer : public TComponent {
  SPCC_CLASS(TTimer, TComponent)

 public:
  ~TTimer() override;
  void SetupComponent() override;
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  void Start() { SetEnabled(true); }
  void Stop() { SetEnabled(false); }
  TNotifyEvent OnTimer;
  virtual void Timer();
  ULONG TimerId() const { return id_; }

 private:
  void Restart();
  uint32_t interval_ = 1000;
  bool enabled_ = false;
  ULONG id_ = 0;
  HWND hwnd_ = 0;
};

// The one application and screen of the process: made by InitApplication
// (the first control does it) and freed by DoneApplication.
extern TApplication* Application;
extern TScreen* Screen;
void InitApplication();
// The screen object alone, which the class library's units use at their
// initialisation, before a program makes its application object.
void InitScreen();
void DoneApplication();
// Registers a form for automatic creation also before the application
// object exists (a program registers its forms first); the application
// takes the registrations over, in their order, when it is made.
void AddAutoForm(std::function<TForm*()> Make, TForm** Slot);

// The class library's modal message box (WinMessageBox's styles and
// answers): owned by the form of `Within`, else by the active form, and
// modal to it; when it closes, that form is active again and the window
// that had the focus has it back.
ULONG MessageBox(const std::string& Text, const std::string& Caption, ULONG Style, TControl* Within = nullptr);

}  // namespace spcc

#endif
