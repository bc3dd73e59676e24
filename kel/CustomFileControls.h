// The linked file-system controls: the folder tree (a list box showing the
// path to a folder and its sub-folders) and the drive list (a drop-down of
// the drives in use). A change travels drive list -> folder tree; the tree
// moves its drive list back and writes its folder into a label.
#ifndef CUSTOMFILECONTROLS_H
#define CUSTOMFILECONTROLS_H

#include <cstdint>
#include <vector>

#include "FileUtilsUnit.h"
#include "spcc/StdCtrls.h"

class TCustomDriveComboBox;

// Item values of the folder tree: bits 0-7 the indentation level.
constexpr int32_t dirSubFolder = 0x100;  // a sub-folder of the folder shown
constexpr int32_t dirNoPicture = 0x200;  // the error item: no picture, cannot be chosen

class TCustomDirectoryListBox : public spcc::TListBox {
  SPCC_CLASS(TCustomDirectoryListBox, spcc::TListBox)

 public:
  ~TCustomDirectoryListBox() override;
  void SetupComponent() override;
  void Notification(spcc::TComponent* AComponent, spcc::TOperation Operation) override;
  void CreateWnd() override;
  void ItemSelect(int Index) override;
  void MeasureItem(int Index, int32_t& Height) override;
  void DrawItem(int Index, const spcc::TRect& Rect, spcc::TOwnerDrawState State) override;
  virtual void Change();

  void SetDirectory(const rtl::ShortString& Value);
  const rtl::ShortString& Directory() const { return Directory_; }
  char Drive() const { return Directory_.length() ? Directory_[0] : '\0'; }
  // Shows the current folder of another drive (nothing when it cannot be read).
  void SetDrive(char Letter);
  void RefreshDirectoryList();

  spcc::TLabel* DirLabel() const { return DirLabel_; }
  void SetDirLabel(spcc::TLabel* Value);
  // Copies of the given pictures, transparent where they have the colour of
  // their lower-left pixel.
  spcc::TBitmap* PictureOpen() const { return PictureOpen_; }
  void SetPictureOpen(spcc::TBitmap* Value);
  spcc::TBitmap* PictureClosed() const { return PictureClosed_; }
  void SetPictureClosed(spcc::TBitmap* Value);
  TCustomDriveComboBox* LinkedDriveBox() const { return LinkedDriveBox_; }

  spcc::TNotifyEvent OnChange;

 private:
  friend class TCustomDriveComboBox;
  void SetPicture(spcc::TBitmap*& Picture, spcc::TBitmap*& Mask, spcc::TBitmap* Value);
  spcc::TBitmap* PictureOpen_ = nullptr;
  spcc::TBitmap* PictureOpenMask_ = nullptr;
  spcc::TBitmap* PictureClosed_ = nullptr;
  spcc::TBitmap* PictureClosedMask_ = nullptr;
  rtl::ShortString Directory_;
  spcc::TLabel* DirLabel_ = nullptr;
  TCustomDriveComboBox* LinkedDriveBox_ = nullptr;
};

class TCustomDriveComboBox : public spcc::TComboBox {
  SPCC_CLASS(TCustomDriveComboBox, spcc::TComboBox)

 public:
  void SetupComponent() override;
  void Notification(spcc::TComponent* AComponent, spcc::TOperation Operation) override;
  void ItemSelect(int Index) override;
  // Tests the drive chosen (Retry / Cancel box when it cannot be read),
  // then moves the linked tree and fires OnChange.
  void Change() override;

  void SetDrive(char Letter);
  char Drive() const;
  TCustomDirectoryListBox* DirList() const { return DirList_; }
  void SetDirList(TCustomDirectoryListBox* Value);
  int32_t LastItemIndex() const { return LastItemIndex_; }
  void DrawDriveItem(spcc::TObject* Sender, spcc::TCanvas* Canvas, const rtl::ShortString& Text,
                     int32_t Value, const spcc::TRect& Rect, spcc::TOwnerDrawState State);

 private:
  TCustomDirectoryListBox* DirList_ = nullptr;
  int32_t LastItemIndex_ = 0;
};

// The shared drive pictures and masks by TDriveKind (nil for dtNone),
// made on first use and freed at exit.
spcc::TBitmap* DriveBitmap(int Kind);
spcc::TBitmap* DriveMask(int Kind);
extern const char* const DriveBitmapNames[6];

// Registers the classes and the seven bitmap resources (done once; the
// unit's initialisation calls it).
void RegisterCustomFileControls();

#endif
