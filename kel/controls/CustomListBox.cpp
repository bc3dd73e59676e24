/*
 * Gives the list box a save-and-restore of its selection, keyed by item text, that brackets a
 * refill of the items. It also adds mouse-press handling for right clicks and multiple selection.
 * StoreSelection and ReapplySelection must be called in pairs, since one calls BeginUpdate and the
 * other EndUpdate.
 */
#include "CustomListBox.h"

using namespace spcc;

SPCC_DEFINE_CLASS(TCustomListBox) {}

TCustomListBox::~TCustomListBox() {
  // The saved list is owned here; SetupComponent makes it only once.
  delete SavedSelection_;
  SavedSelection_ = nullptr;
}

void TCustomListBox::SetupComponent() {
  inherited::SetupComponent();
  if (!SavedSelection_) SavedSelection_ = new rtl::TStringList();
}

void TCustomListBox::StoreSelection() {
  SavedSelection_->Clear();
  for (int i = 0; i < Count(); ++i)
    if (Selected(i)) SavedSelection_->Add(ItemText(i));
  // Marker kept when the list is empty or TopIndex is out of range; unless an item reads "---",
  // ReapplySelection then leaves the top unchanged.
  SavedTopItem_ = "---";
  if (Count() > 0) {
    int top = TopIndex();
    if (top >= 0 && top < Count()) SavedTopItem_ = ItemText(top);
  }
  BeginUpdate();
}

void TCustomListBox::ReapplySelection() {
  int first = -1;
  for (int k = 0; k < SavedSelection_->Count(); ++k) {
    // A text saved twice selects only its first match, since IndexOf finds the first.
    int i = IndexOf((*SavedSelection_)[k]);
    if (i >= 0) {
      SetSelected(i, true);
      if (first == -1) first = i;
    }
  }
  SavedSelection_->Clear();
  int top = IndexOf(SavedTopItem_);
  if (top >= 0) SetTopIndex(top);
  EndUpdate();
  if (first != -1) SetItemIndex(first);
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbRight) {
    PressedItem_ = ItemAtPos(X, Y);
    // A right press on an already selected item leaves a multiple selection as it is.
    if (PressedItem_ >= 0 && !Selected(PressedItem_)) SetItemIndex(PressedItem_);
    inherited::MouseDown(Button, Shift, X, Y);
    return;
  }
  inherited::MouseDown(Button, Shift, X, Y);
  // The list window's own handling of the press comes first (once): in a
  // multiple-selection list it toggles the item, which would undo ours.
  if (currentQmsg_) {
    TMessage press{currentQmsg_->msg, currentQmsg_->mp1, currentQmsg_->mp2};
    DefaultHandler(press);
  }
  if (MultiSelect() && !(Shift & (ssShift | ssCtrl))) SetItemIndex(ItemAtPos(X, Y));
}

void RegisterCustomListBox() { RegisterClasses<TCustomListBox>(); }

// The unit's initialisation, run by the program's start-up (never before main).
static rtl::UnitRegistrar unitRegistrar("CustomListBox", [] { RegisterCustomListBox(); });
