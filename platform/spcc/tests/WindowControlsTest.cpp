// Controls, forms and the application over the layer's windows: modal
// results through the dialog keys, the exception box, a form read from its
// resource, geometry and alignment, inherited colours and fonts, selections
// made before a window exists, and the canvas's raster operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "os2test.h"
#include "pmgpi.h"
#include "pmwinlayer.h"
#include "spcc/FormResource.h"
#include "spcc/StdCtrls.h"

using namespace spcc;

namespace {

// Each test gets a fresh temporary root and application with the standard controls registered.
// ExitProcess is replaced, so a request to end the program only records its code.
class ControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<os2test::TempRoot>();
    InitApplication();
    RegisterStdControls();
    // exitCode stays -1 unless the application asks to exit.
    Application->ExitProcess = [this](int code) { exitCode = code; };
  }
  void TearDown() override { DoneApplication(); }
  // Reads the trace and keeps, in logged order, the WinMessageBox calls with the given title.
  std::vector<os2test::TraceLine> boxes(const std::string& title) const {
    std::vector<os2test::TraceLine> out;
    for (auto& l : os2test::readTrace(root->tracePath()))
      if (l.call == "WinMessageBox" && l["title"] == title) out.push_back(l);
    return out;
  }
  // Writes the replies, one per line, that later message boxes are to take in turn.
  void answers(const std::string& lines) { os2test::writeFile(root->dir() + "/msgbox-answers", lines); }

  std::unique_ptr<os2test::TempRoot> root;
  int exitCode = -1;
};

// A dialog with an entry field, OK (default) and Cancel (cancel) and a
// Yes button reached by its mnemonic.
struct Dialog {
  TDialog* form;
  TEdit* edit;
  TButton *ok, *cancel, *yes;
  // Every control is created with the form as owner; the destructor frees only the form.
  Dialog() {
    form = Create<TDialog>(nullptr);
    form->SetCaption("Question");
    edit = Create<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 80, 100, 24);
    // The caption's "~" marks the mnemonic letter. The parent is set last, after caption, result
    // and position.
    auto button = [&](const char* caption, TModalResult r, int32_t x) {
      TButton* b = Create<TButton>(form);
      b->SetCaption(caption);
      b->SetModalResult(r);
      b->SetLeft(x);
      b->SetParent(form);
      return b;
    };
    ok = button("~OK", mrOK, 10);
    cancel = button("~Cancel", mrCancel, 100);
    yes = button("~Yes", mrYes, 190);
    // Enter and Esc reach these two buttons in the first test.
    form->SetDefaultButton(ok);
    form->SetCancelButton(cancel);
  }
  ~Dialog() { form->Free(); }
};

TEST_F(ControlsFixture, ModalResultsComeFromTheDialogKeysAndButtons) {
  struct Case {
    const char* name;
    USHORT vk, ch;
    ULONG flags;
    TModalResult want;
  } cases[] = {
      {"Enter presses the default button", VK_NEWLINE, '\r', KC_VIRTUALKEY | KC_CHAR, mrOK},
      {"Esc presses the cancel button", VK_ESC, 0x1b, KC_VIRTUALKEY | KC_CHAR, mrCancel},
      {"a mnemonic with Alt presses its button", 0, 'y', KC_CHAR | KC_ALT, mrYes},
  };
  // A new dialog per case, so one case's result or focus cannot carry into the next.
  for (const Case& c : cases) {
    Dialog d;
    // The key comes once the dialog runs its loop with the focus inside.
    TTimer* t = Create<TTimer>(d.form);
    t->SetInterval(1);
    t->OnTimer = TNotifyEvent([&](TObject*) {
      t->Stop();
      pmwinlayer::InjectKey(c.vk, c.ch, c.flags);
    });
    d.form->OnShow = TNotifyEvent([&](TObject*) { t->Start(); });
    EXPECT_EQ(d.form->ShowModal(), c.want) << c.name;
    // Once ShowModal returns, the frame must be hidden.
    EXPECT_FALSE(WinIsWindowVisible(d.form->Frame())) << c.name;
  }
}

// A form shown without its own loop: the program's loop paints it, takes
// the input meant for it and has nothing more to do; and a program makes
// and frees several dialogs in turn.
TEST_F(ControlsFixture, AShownFormIsPaintedOnceAndGetsItsInputInTurn) {
  // Three rounds check that dialogs can be made, shown and freed one after another.
  for (int round = 0; round < 3; ++round) {
    Dialog d;
    int painted = 0;
    TControl* panel = Create<TControl>(d.form);
    panel->SetParent(d.form);
    panel->SetBounds(10, 120, 50, 20);
    panel->OnPaint = decltype(panel->OnPaint)([&](TObject*, const TRect&) { ++painted; });
    d.form->Show();
    d.edit->SetFocus();
    pmwinlayer::InjectKey(0, 'a', KC_CHAR);
    // Each turn handles what waits and returns; input is routed when the
    // queue is otherwise empty, so it may take a turn or two.
    for (int turn = 0; turn < 50 && !(d.edit->Text() == "a"); ++turn) Application->ProcessMessages();
    EXPECT_EQ(d.edit->Text().str(), "a") << "round " << round;
    EXPECT_GE(painted, 1) << "round " << round;
    int before = painted;
    Application->ProcessMessages();
    // No invalidation happened since the first paint, so a further turn must not paint.
    EXPECT_EQ(painted, before) << "nothing was invalidated: no second paint";
    QMSG q;
    // PM_NOREMOVE only peeks, and the queue must be empty after the handled turns.
    EXPECT_FALSE(WinPeekMsg(Application->Hab(), &q, 0, 0, 0, PM_NOREMOVE)) << "round " << round;
  }
}

TEST_F(ControlsFixture, CloseQueryCanRefuseAndCloseGivesCancel) {
  Dialog d;
  int asked = 0;
  // The first query sets can to false (asked becomes 1), the second to true (asked becomes 2).
  d.form->OnCloseQuery = TCloseQueryEvent([&](TObject*, bool& can) { can = ++asked > 1; });
  d.form->OnShow = TNotifyEvent([&](TObject*) {
    WinPostMsg(d.form->ClientHandle(), WM_CLOSE, nullptr, nullptr);  // refused
    WinPostMsg(d.form->ClientHandle(), WM_CLOSE, nullptr, nullptr);  // accepted
  });
  // Closing through WM_CLOSE gives mrCancel.
  EXPECT_EQ(d.form->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
}

TEST_F(ControlsFixture, AnExceptionInAHandlerShowsTheCriticalErrorBox) {
  answers("7\n6\n");  // No: go on; then Yes: terminate
  Dialog d;
  // With mrNone, clicking Yes only runs the handler and does not end the dialog.
  d.yes->SetModalResult(mrNone);
  int clicks = 0;
  d.yes->OnClick = TNotifyEvent([&](TObject*) {
    ++clicks;
    throw rtl::Exception("Broken handler");
  });
  // Two clicks on Yes throw twice, giving two boxes; the Cancel click then ends the loop.
  d.form->OnShow = TNotifyEvent([&](TObject*) {
    WinPostMsg(d.yes->Handle(), BM_CLICK, MPFROMLONG(TRUE), nullptr);
    WinPostMsg(d.yes->Handle(), BM_CLICK, MPFROMLONG(TRUE), nullptr);
    WinPostMsg(d.cancel->Handle(), BM_CLICK, MPFROMLONG(TRUE), nullptr);
  });
  EXPECT_EQ(d.form->ShowModal(), mrCancel) << "the loop goes on after the box";
  EXPECT_EQ(clicks, 2);
  auto b = boxes("Critical Error");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NE(b[0]["text"].find("Broken handler"), std::string::npos);
  EXPECT_NE(b[0]["text"].find("Terminate program ?"), std::string::npos);
  // The second box is answered Yes and asks to exit with code 1. Here that only sets exitCode, so
  // the loop still reaches the Cancel click.
  EXPECT_EQ(exitCode, 1) << "Yes ends the program";
}

// Raises while painting: the box comes once, not once per repaint.
class TBrokenPainter : public TControl {
  SPCC_CLASS(TBrokenPainter, TControl)
 public:
  int paints = 0;
  void Paint(const TRect&) override {
    ++paints;
    throw rtl::Exception("Painter failed");
  }
};
SPCC_DEFINE_CLASS(TBrokenPainter) {}

TEST_F(ControlsFixture, AnExceptionWhilePaintingGivesOneBox) {
  // Three answers are supplied although only one box is expected, so extra boxes would not block.
  answers("7\n7\n7\n");
  TForm* f = Create<TForm>(nullptr);
  auto* p = Create<TBrokenPainter>(f);
  p->SetBounds(10, 10, 50, 50);
  p->SetParent(f);
  f->Show();
  // Turns of the loop run until the first paint, which throws.
  ASSERT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return p->paints > 0;
  }));
  // Five more turns give any repeated paint or second box a chance to show up.
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  EXPECT_EQ(boxes("Critical Error").size(), 1u);
  EXPECT_EQ(p->paints, 1);
  f->Free();
}

// ---- A form from its resource ----------------------------------------------------

class TControlsForm : public TForm {
  SPCC_CLASS(TControlsForm, TForm)
 public:
  // These stay null until reading the resource fills them by the names registered below.
  TEdit* NameEdit = nullptr;
  TListBox* Choices = nullptr;
  TBitBtn* OKButton = nullptr;
  TBitBtn* CancelBitBtn = nullptr;
  TLabel* NameLabel = nullptr;
  std::vector<std::string> log;
  // The handlers log, so the test can check what fired and in what order.
  void NameEditChange(TObject*) { log.push_back("change " + NameEdit->Text().str()); }
  void ChoicesItemFocus(TObject*, int i) { log.push_back("focus " + std::to_string(i)); }
  void OKButtonClick(TObject*) { log.push_back("ok"); }
};
// Registers the fields and handler methods under the names the resource uses to refer to them.
SPCC_DEFINE_CLASS(TControlsForm) {
  b.Field("NameEdit", &TControlsForm::NameEdit);
  b.Field("Choices", &TControlsForm::Choices);
  b.Field("OKButton", &TControlsForm::OKButton);
  b.Field("CancelBitBtn", &TControlsForm::CancelBitBtn);
  b.Field("NameLabel", &TControlsForm::NameLabel);
  b.Method("NameEditChange", &TControlsForm::NameEditChange);
  b.Method("ChoicesItemFocus", &TControlsForm::ChoicesItemFocus);
  b.Method("OKButtonClick", &TControlsForm::OKButtonClick);
}

TEST_F(ControlsFixture, AFormFromItsResourceHasWindowsAndBoundEvents) {
  auto* f = Create<TControlsForm>(nullptr);
  ASSERT_TRUE(ReadFormResource(*f, "ControlsForm"));
  ASSERT_TRUE(f->NameEdit && f->Choices && f->OKButton && f->NameLabel);
  EXPECT_EQ(f->DefaultButton(), f->OKButton) << "bkOK is the default button";
  EXPECT_EQ(f->CancelButton(), f->CancelBitBtn);
  EXPECT_EQ(f->NameLabel->FocusControl(), f->NameEdit);
  EXPECT_EQ(f->Choices->Count(), 3);
  // A member with no effect on the control ("Hint") is still kept and can be queried.
  ASSERT_NE(f->Choices->InertValue("Hint"), nullptr) << "inert members are kept";
  // Reading the resource makes no windows; they come when first needed.
  EXPECT_FALSE(f->NameEdit->HandleAllocated()) << "windows are made when needed";

  // Set before any window exists, this shows up only as "focus 1" in the log once the list gets
  // its window.
  f->Choices->SetItemIndex(1);
  f->OnShow = TNotifyEvent([&](TObject*) {
    // The label's mnemonic gives the focus to its target; digits only.
    pmwinlayer::InjectKey(0, 'n', KC_CHAR | KC_ALT);
    // The letter is refused and the digit accepted; Enter then presses OK, giving mrOK and "ok".
    pmwinlayer::InjectKey(0, 'x', KC_CHAR);
    pmwinlayer::InjectKey(0, '7', KC_CHAR);
    pmwinlayer::InjectKey(VK_NEWLINE, '\r', KC_VIRTUALKEY | KC_CHAR);
  });
  EXPECT_EQ(f->ShowModal(), mrOK);
  char cls[16] = {};
  // Reads the class name of the window created for the edit.
  WinQueryClassName(f->NameEdit->Handle(), sizeof cls, cls);
  EXPECT_STREQ(cls, "#6");
  // The cancel button's window carries the DID_CANCEL id.
  EXPECT_EQ(WinQueryWindowUShort(f->CancelBitBtn->Handle(), QWS_ID), DID_CANCEL);
  EXPECT_EQ(f->NameEdit->Text(), "7abc") << "typed at the cursor, the letter refused";
  std::vector<std::string> want = {"focus 1", "change 7abc", "ok"};
  EXPECT_EQ(f->log, want);
  f->Free();
}

// ---- Geometry and inheritance -----------------------------------------------------

TEST_F(ControlsFixture, AlignLaysOutChildrenInTheClientArea) {
  TForm* f = Create<TForm>(nullptr);
  // With a 200x150 client area, children are placed in bottom-up coordinates.
  f->SetBorderStyle(bsDialog);
  f->SetClientWidth(200);
  f->SetClientHeight(150);
  auto make = [&](TAlign a, int32_t size) {
    TControl* c = Create<TControl>(f);
    c->SetBounds(0, 0, size, size);
    c->SetParent(f);
    c->SetAlign(a);
    return c;
  };
  // Children are created in the order top, bottom, left, client, and each takes its share of what
  // the earlier ones leave.
  TControl* top = make(alTop, 20);
  TControl* bottom = make(alBottom, 30);
  TControl* left = make(alLeft, 40);
  TControl* client = make(alClient, 1);
  // Each rectangle gives left, bottom, right and top. top sits at 150-20=130..150, bottom at
  // 0..30, and left fills the band between them (30..130) 40 wide. client takes the rest: x
  // 40..200, y 30..130.
  struct {
    TControl* c;
    TRect want;
  } cases[] = {{top, {0, 130, 200, 150}}, {bottom, {0, 0, 200, 30}}, {left, {0, 30, 40, 130}}, {client, {40, 30, 200, 130}}};
  for (auto& k : cases) {
    EXPECT_EQ(k.c->Left(), k.want.Left);
    EXPECT_EQ(k.c->Bottom(), k.want.Bottom);
    EXPECT_EQ(k.c->Width(), k.want.Width());
    EXPECT_EQ(k.c->Height(), k.want.Height());
  }
  f->HandleNeeded();
  EXPECT_EQ(f->ClientWidth(), 200);
  EXPECT_EQ(f->ClientHeight(), 150) << "the client size before the window is the window's";
  SWP swp{};
  // The client child's window is at (40,30) and is 200-40=160 wide.
  WinQueryWindowPos(client->Handle(), &swp);
  EXPECT_EQ(swp.x, 40);
  EXPECT_EQ(swp.y, 30);
  EXPECT_EQ(swp.cx, 160);
  f->SetClientHeight(200);  // the form grows: alTop follows the top edge
  // The client height is now 200. top moves to 200-20=180, and client grows to 180-30=150.
  EXPECT_EQ(top->Bottom(), 180);
  EXPECT_EQ(client->Height(), 150);
  f->Free();
}

TEST_F(ControlsFixture, ParentColorAndParentFontFollowTheParentUntilSetOwn) {
  TForm* f = Create<TForm>(nullptr);
  TGroupBox* g = Create<TGroupBox>(f);
  g->SetParent(f);
  TLabel* l = Create<TLabel>(f);
  l->SetParent(g);
  TEdit* e = Create<TEdit>(f);
  e->SetParent(g);
  f->SetColor(clRed);
  // The red reaches the label through the group box between them.
  EXPECT_EQ(l->Color(), clRed) << "through the group box";
  EXPECT_EQ(e->Color(), clEntryField) << "an edit keeps its own colour";
  TFont* helv = Screen->GetFontFromPointSize("Helv", 8);
  ASSERT_NE(helv, nullptr);
  f->SetFont(helv);
  EXPECT_EQ(l->Font(), helv);
  EXPECT_EQ(e->Font(), helv);
  TFont* bold = Screen->BoldFont(helv);
  l->SetFont(bold);
  // Setting a font directly turns ParentFont off.
  EXPECT_FALSE(l->ParentFont());
  f->SetFont(Screen->DefaultFont());
  EXPECT_EQ(l->Font(), bold) << "an own font stays";
  EXPECT_EQ(e->Font(), Screen->DefaultFont());
  l->SetParentFont(true);
  // Turning ParentFont back on takes the parent's current font again.
  EXPECT_EQ(l->Font(), Screen->DefaultFont());
  f->Free();
}

TEST_F(ControlsFixture, ScreenFontsByFaceAndSize) {
  TFont* a = Screen->GetFontFromPointSize("warpsans.bold", 9);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->Attributes() & faBold);
  // The face name matches regardless of case, and the same object comes back for an equal request.
  EXPECT_EQ(a, Screen->GetFontFromPointSize("WarpSans.BOLD", 9)) << "the screen keeps its fonts";
  // An unknown face gives null instead of a substitute font.
  EXPECT_EQ(Screen->GetFontFromPointSize("No Such Face", 9), nullptr);
  EXPECT_GT(Screen->DefaultFont()->Height(), 0);
  EXPECT_EQ(Screen->DefaultFont()->PointSize(), 10);
}

// ---- Selections before the window ----------------------------------------------------

TEST_F(ControlsFixture, AListSelectionBeforeTheWindowIsAppliedAndReportedWithIt) {
  TForm* f = Create<TForm>(nullptr);
  TListBox* l = Create<TListBox>(f);
  l->SetParent(f);
  // Each item's value is its letter, checked later as ItemValue(2) == 'c'.
  for (const char* s : {"a", "b", "c"}) l->Add(s, s[0]);
  std::vector<int> focus;
  l->OnItemFocus = TItemEvent([&](TObject*, int i) { focus.push_back(i); });
  l->SetItemIndex(2);
  EXPECT_EQ(l->ItemIndex(), 2);
  // Before the window exists, the index is stored and OnItemFocus does not fire.
  EXPECT_TRUE(focus.empty());
  f->HandleNeeded();
  // LM_QUERYSELECTION with LIT_FIRST returns the first selected index; the SHORT cast keeps -1
  // negative when none is selected.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l->Handle(), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr))), 2);
  // Creating the window applies the stored index and reports it once.
  EXPECT_EQ(focus, std::vector<int>{2});
  EXPECT_EQ(l->ItemValue(2), 'c');
  // Multiple selection: the current-item setter deselects the others,
  // unless the item already is the first selected one.
  l->DestroyHandle();
  l->SetMultiSelect(true);
  f->HandleNeeded();
  // An index of -1 clears every selection.
  l->SetItemIndex(-1);
  EXPECT_EQ(l->SelCount(), 0);
  l->SetSelected(0, true);
  l->SetSelected(1, true);
  l->SetItemIndex(0);
  // Item 0 is already the first selected, so both selections stay.
  EXPECT_EQ(l->SelCount(), 2);
  l->SetItemIndex(1);
  // Item 1 is not the first selected, so item 0 is deselected.
  EXPECT_EQ(l->SelCount(), 1);
  EXPECT_TRUE(l->Selected(1));
  f->Free();
}

class TCountingCombo : public TComboBox {
  SPCC_CLASS(TCountingCombo, TComboBox)
 public:
  std::vector<std::string> log;
  // The base runs first, so Text() already shows the selected item when it is logged.
  void ItemSelect(int i) override {
    inherited::ItemSelect(i);
    log.push_back("select " + std::to_string(i) + " " + Text().str());
  }
};
SPCC_DEFINE_CLASS(TCountingCombo) {}

TEST_F(ControlsFixture, AComboIndexRunsItemSelectAtOnceWithOrWithoutAWindow) {
  TForm* f = Create<TForm>(nullptr);
  auto* c = Create<TCountingCombo>(f);
  c->SetParent(f);
  c->SetStyle(csDropDownList);
  c->Add("C: system", 2);
  c->Add("D: data", 2);
  // With no window yet, the setter still runs ItemSelect immediately.
  c->SetItemIndex(1);
  ASSERT_EQ(c->log, std::vector<std::string>{"select 1 D: data"});
  f->HandleNeeded();
  EXPECT_EQ(c->Text(), "D: data");
  EXPECT_EQ(c->log.size(), 1u) << "making the window reports nothing again";
  // Once the window exists, one setter call must still give exactly one log entry.
  c->SetItemIndex(0);
  EXPECT_EQ(c->log.back(), "select 0 C: system");
  EXPECT_EQ(c->log.size(), 2u) << "the window's own notification is not a second selection";
  f->Free();
}

// ---- Canvas ---------------------------------------------------------------------------

// A drop-down combo box's bounds are its field's; its window holds the list
// below them. Closed, the form shows there; open, the list's rows do.
TEST_F(ControlsFixture, AComboBoxsListDropsBelowItsFieldAndLeavesTheFormShowingWhenClosed) {
  // The unique_ptr deletes the form at the end of the test.
  std::unique_ptr<TForm> form(Create<TForm>(nullptr));
  form->SetBounds(0, 0, 400, 400);
  form->SetColor(0x00FF00);
  auto* combo = Create<TComboBox>(form.get());
  combo->SetParent(form.get());
  combo->SetStyle(csDropDownList);
  // The field spans y 200 to 224 in the form's client coordinates.
  combo->SetBounds(100, 200, 250, 24);
  for (const char* t : {"one", "two", "three"}) combo->Add(t);
  combo->SetItemIndex(0);
  form->Show();
  EXPECT_EQ(std::make_tuple(combo->Left(), combo->Bottom(), combo->Width(), combo->Height()),
            std::make_tuple(100, 200, 250, 24));
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(combo->Handle(), &swp));
  // The window's top matches the field's top, so everything below 224 in the window is list space.
  EXPECT_EQ(std::make_tuple(swp.x, swp.y + swp.cy, swp.cx), std::make_tuple(100, 224, 250)) << "the field's top";
  EXPECT_GE(swp.cy, 24 + 3 * combo->ItemHeight()) << "room for three rows below the field";
  // A pixel of the form's surface at a point of its client area.
  auto pel = [&](int32_t x, int32_t y) -> ULONG {
    POINTL p{x, y};
    WinMapWindowPoints(form->ClientHandle(), form->Frame(), &p, 1);
    GPISURFACE s{};
    // The failure value has its top byte set, so it can never equal a colour masked to 24 bits.
    if (!pmwinlayer::QueryWindowSurface(form->Frame(), &s)) return 0xDEADBEEF;
    // Pixels are stored row by row, stride pixels apart; the mask drops the top byte.
    return s.bits[p.y * s.stride + p.x] & 0xFFFFFF;
  };
  // The entry-field system colour is what the open list's rows are expected to show.
  const ULONG paper = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0)) & 0xFFFFFF;
  // In the list's second row (not the chosen one), right of its text.
  const int32_t below = 200 - 2 - combo->ItemHeight() - combo->ItemHeight() / 2;
  // Turns of the loop run until the pixel at x 300 (inside 100..350, right of any text) shows the
  // given colour.
  auto waitFor = [&](ULONG colour) {
    return os2test::waitFor([&] {
      Application->ProcessMessages();
      return pel(300, below) == colour;
    });
  };
  EXPECT_TRUE(waitFor(0x00FF00)) << "closed: the form";
  combo->SetDroppedDown(true);
  EXPECT_TRUE(waitFor(paper)) << "open: the list";
  combo->SetDroppedDown(false);
  EXPECT_TRUE(waitFor(0x00FF00)) << "closed again: the form";
}

TEST_F(ControlsFixture, MaskedDrawingKeepsTheBackgroundUnderTransparentPixels) {
  TBitmap pic(2, 1), mask(2, 1), target(2, 1);
  pic.Canvas()->SetPixel(0, 0, 0x000000);  // transparent: black in the picture
  pic.Canvas()->SetPixel(1, 0, 0x123456);
  mask.Canvas()->SetPixel(0, 0, clWhite);
  mask.Canvas()->SetPixel(1, 0, clBlack);
  target.Canvas()->FillRect(Rect(0, 0, 2, 1), 0x808080);
  // ANDing the mask keeps 0x808080 under its white pixel and clears the pixel under black. ORing
  // the picture then adds black (no change) at x 0 and 0x123456 at x 1.
  mask.Draw(target.Canvas(), 0, 0, ROP_SRCAND);
  pic.Draw(target.Canvas(), 0, 0, ROP_SRCPAINT);
  EXPECT_EQ(target.Canvas()->Pixels(0, 0), 0x808080);
  EXPECT_EQ(target.Canvas()->Pixels(1, 0), 0x123456);
  TBitmap copy;
  // Assign copies the pixels; the byte round trip must keep both size and pixels.
  copy.Assign(&pic);
  EXPECT_EQ(copy.Canvas()->Pixels(1, 0), 0x123456);
  TBitmap back;
  std::vector<uint8_t> bytes = copy.SaveToBytes();
  back.LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(back.Width(), 2);
  EXPECT_EQ(back.Canvas()->Pixels(1, 0), 0x123456);
}

TEST_F(ControlsFixture, TextOutPlacesTheTextBoxByItsLowerLeftCorner) {
  TBitmap b(60, 40);
  TCanvas* c = b.Canvas();
  c->FillRect(Rect(0, 0, 60, 40), clWhite);
  c->SetFont(Screen->GetFontFromPointSize("Helv", 8));
  // Black brush and pen draw the text's box opaque, so the box's extent can be read from pixels.
  c->Brush.Color = clBlack;  // the opaque box shows where the text lies
  c->Pen.Color = clBlack;
  // y grows upward, so (5,10) is the box's lower-left corner.
  c->TextOut(5, 10, "Wg");
  int32_t w = c->TextWidth("Wg"), h = c->TextHeight("Wg");
  ASSERT_GT(w, 0);
  EXPECT_EQ(c->Pixels(5, 10), clBlack);
  EXPECT_EQ(c->Pixels(4, 10), clWhite);
  // The pixels just left of and just below the corner stay white, so the box starts exactly at
  // (5,10).
  EXPECT_EQ(c->Pixels(5, 9), clWhite);
  EXPECT_EQ(c->Pixels(5 + w - 1, 10 + h - 1), clBlack);
  // (5+w-1, 10+h-1) is the last pixel inside the box; one step beyond it on both axes is outside.
  EXPECT_EQ(c->Pixels(5 + w, 10 + h), clWhite);
}

}  // namespace
