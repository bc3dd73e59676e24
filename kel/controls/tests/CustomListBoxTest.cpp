// The list box that keeps its selection by texts across a refill, and its
// selection on mouse presses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CustomListBox.h"
#include "os2test.h"
#include "pmwinlayer.h"

using namespace spcc;

namespace {

class CustomListBoxFixture : public ::testing::Test {
 protected:
  // One system for the whole program (the layer keeps its running state).
  static void SetUpTestSuite() {
    root = std::make_unique<os2test::TempRoot>();
    rtl::InitializeUnits();
  }
  static void TearDownTestSuite() { root.reset(); }
  void SetUp() override {
    InitApplication();
    RegisterStdControls();
    form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 300);
    list = Create<TCustomListBox>(form);
    list->SetParent(form);
    list->SetBounds(10, 10, 200, 200);
    list->SetItemHeight(20);
  }
  void TearDown() override {
    form->Free();
    DoneApplication();
  }
  void Fill(const std::vector<std::string>& texts) {
    list->Clear();
    for (const auto& t : texts) list->Add(t);
  }
  std::vector<std::string> SelectedTexts() const {
    std::vector<std::string> out;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) out.push_back(list->ItemText(i).str());
    return out;
  }
  // A point in the middle of item i (the first item at the top).
  int32_t YOf(int i) const { return list->Height() - 2 - 20 * i - 10; }

  // The selection kind is the window's style: a new window takes it.
  void SetMulti(bool multi) {
    list->DestroyHandle();
    list->SetMultiSelect(multi);
    list->HandleNeeded();
  }

  static std::unique_ptr<os2test::TempRoot> root;
  TForm* form = nullptr;
  TCustomListBox* list = nullptr;
};

std::unique_ptr<os2test::TempRoot> CustomListBoxFixture::root;

// Paints of the list's window, counted by a procedure put in front of its own.
int paints = 0;
PFNWP listProc = nullptr;
MRESULT EXPENTRY CountPaints(HWND h, ULONG m, MPARAM a, MPARAM b) {
  if (m == WM_PAINT) ++paints;
  return listProc(h, m, a, b);
}

TEST_F(CustomListBoxFixture, RefillKeepsSelectionAndTopItemByText) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<int> selected;
    int top;
    std::vector<std::string> after;
    std::vector<std::string> selectedAfter;
    int topAfter, currentAfter;
  } cases[] = {
      {"a refill with one more item", {"a", "b", "c", "d"}, {1, 3}, 2, {"0", "a", "b", "c", "d"}, {"b", "d"}, 3, 2},
      // The first saved text becomes the current item; in a reversed list it
      // is not the first selected one, so the setter deselects the others.
      {"a reversed refill", {"a", "b", "c", "d"}, {1, 3}, 2, {"d", "c", "b", "a"}, {"b"}, 1, 2},
      {"texts gone are dropped", {"a", "b", "c"}, {0, 2}, 1, {"x", "c", "y"}, {"c"}, 0, 1},
      {"nothing comes back", {"a", "b"}, {0}, 0, {"x", "y"}, {}, 0, -1},
      {"an empty list stores \"---\"", {}, {}, 0, {"a", "---", "b"}, {}, 1, -1},
      {"a repeated text finds its first item", {"a", "b", "c"}, {1}, 1, {"b", "a", "b"}, {"b"}, 0, 0},
  };
  EXPECT_NE(GetClass("TCustomListBox"), nullptr);  // form resources can name it
  // Two items fit, so the top item can move.
  list->SetHeight(44);
  SetMulti(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.before);
    for (int i : c.selected) list->SetSelected(i, true);
    list->SetTopIndex(c.top);
    list->StoreSelection();
    EXPECT_EQ(list->SavedTopItem(), c.before.empty() ? "---" : c.before[static_cast<size_t>(c.top)]);
    Fill(c.after);
    list->ReapplySelection();
    EXPECT_EQ(SelectedTexts(), c.selectedAfter);
    EXPECT_EQ(list->TopIndex(), c.topAfter);
    EXPECT_EQ(list->ItemIndex(), c.currentAfter);
    EXPECT_EQ(list->SavedSelection()->Count(), 0);
  }
}

TEST_F(CustomListBoxFixture, PaintingIsOffFromStoreSelectionToReapplySelection) {
  form->Show();
  Fill({"a", "b", "c"});
  listProc = WinSubclassWindow(list->Handle(), CountPaints);
  ASSERT_NE(listProc, nullptr);
  auto settled = [&] {
    RECTL r;
    return os2test::waitFor([&] {
      Application->ProcessMessages();
      return !WinQueryUpdateRect(list->Handle(), &r);
    });
  };
  ASSERT_TRUE(settled());
  paints = 0;
  list->StoreSelection();
  Fill({"x", "y", "a", "b", "c"});
  list->SetTopIndex(1);
  ASSERT_TRUE(settled());
  EXPECT_EQ(paints, 0) << "the refill is not shown item by item";
  list->ReapplySelection();
  EXPECT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return paints >= 1;
  })) << "painting is on again";
  ASSERT_TRUE(settled());
  EXPECT_EQ(paints, 1) << "the list paints once, whole";

  // A StoreSelection without its ReapplySelection leaves painting off; the
  // class library's updates nest.
  list->StoreSelection();
  list->BeginUpdate();
  list->EndUpdate();
  paints = 0;
  Fill({"p", "q"});
  ASSERT_TRUE(settled());
  EXPECT_EQ(paints, 0);
  list->EndUpdate();
  EXPECT_TRUE(os2test::waitFor([&] {
    Application->ProcessMessages();
    return paints == 1;
  }));
}

TEST_F(CustomListBoxFixture, MousePressesSelectTheItemUnderThePointer) {
  // Real presses: through the application's input hook, with the buttons
  // and keys as the layer routes them.
  form->Show();
  int downEvents = 0;
  int indexAtEvent = -2;
  list->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    ++downEvents;
    indexAtEvent = list->ItemIndex();
  });
  struct Case {
    const char* name;
    bool multi;
    std::vector<int> selectedBefore;
    TMouseButton button;
    TShiftState shift;
    int item;  // -1: below the items
    std::vector<std::string> selectedAfter;
    int pressed, currentAtEvent;
  } cases[] = {
      {"left press in a multiple list leaves the item alone selected", true, {0, 2}, mbLeft, 0, 1, {"b"}, -1, 0},
      // With Ctrl or Shift the list's own handling decides: it adds the item.
      {"left press with Ctrl leaves the selection to the list", true, {0, 2}, mbLeft, ssCtrl, 1, {"a", "b", "c"}, -1, 0},
      {"left press with Shift leaves the selection to the list", true, {0}, mbLeft, ssShift, 2, {"a", "c"}, -1, 0},
      {"left press below the items leaves none selected", true, {0, 2}, mbLeft, 0, -1, {}, -1, 0},
      {"left press in a single list: the list selects it", false, {2}, mbLeft, 0, 0, {"a"}, -1, 2},
      {"right press on an unselected item selects it first", true, {0, 2}, mbRight, 0, 1, {"b"}, 1, 1},
      {"right press on a selected item changes nothing", true, {0, 2}, mbRight, 0, 2, {"a", "c"}, 2, 0},
      {"right press below the items", false, {1}, mbRight, 0, -1, {"b"}, -1, 1},
  };
  ULONG time = 1000;  // the message clock of these presses
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (list->MultiSelect() != c.multi) SetMulti(c.multi);
    Fill({"a", "b", "c"});
    for (int i : c.selectedBefore) list->SetSelected(i, true);
    downEvents = 0;
    const int32_t y = c.item >= 0 ? YOf(c.item) : YOf(5);
    const TPoint at = list->ClientToScreen(TPoint{50, y});
    const int button = c.button == mbLeft ? 1 : c.button == mbRight ? 2 : 3;
    const ULONG keys = (c.shift & ssShift ? KC_SHIFT : 0) | (c.shift & ssCtrl ? KC_CTRL : 0);
    // A second apart: never a double click.
    time += 1000;
    pmwinlayer::InjectMouse(at.X, at.Y, button, true, keys, time);
    pmwinlayer::InjectMouse(at.X, at.Y, button, false, keys, time + 10);
    ASSERT_TRUE(os2test::waitFor([&] {
      Application->ProcessMessages();
      return downEvents == 1;
    }));
    EXPECT_EQ(indexAtEvent, c.currentAtEvent);
    EXPECT_EQ(SelectedTexts(), c.selectedAfter);
    if (c.button == mbRight) {
      EXPECT_EQ(list->PressedItem(), c.pressed);
    }
  }
}

}  // namespace
