// A list box that remembers its selection and top item by their texts
// across a refill, and selects the item under the pointer on a press.
#ifndef CUSTOMLISTBOX_H
#define CUSTOMLISTBOX_H

#include <cstdint>

#include "spcc/StdCtrls.h"

class TCustomListBox : public spcc::TListBox {
  SPCC_CLASS(TCustomListBox, spcc::TListBox)

 public:
  ~TCustomListBox() override;
  void SetupComponent() override;
  void MouseDown(spcc::TMouseButton Button, spcc::TShiftState Shift, int32_t X, int32_t Y) override;

  // Call before the items are replaced: remembers the selected texts and
  // the top item's text, and switches painting off until ReapplySelection.
  virtual void StoreSelection();
  // Call after the refill: selects the remembered texts that exist again,
  // restores the top item, switches painting on, and makes the first of
  // them the current item.
  virtual void ReapplySelection();

  int32_t PressedItem() const { return PressedItem_; }
  const rtl::TStringList* SavedSelection() const { return SavedSelection_; }
  const rtl::ShortString& SavedTopItem() const { return SavedTopItem_; }

 private:
  int32_t PressedItem_ = -1;
  rtl::TStringList* SavedSelection_ = nullptr;
  rtl::ShortString SavedTopItem_;
};

// Registers the unit's class with the class registry (form resources name it).
void RegisterCustomListBox();

#endif
