// The linked file-system controls: the folder tree (a list box showing the
// path to a folder and its sub-folders), the drive list (a drop-down of the
// drives in use), the file list (the files of one folder that match a set of
// masks) and the filter list (a drop-down of named masks). A change travels
// drive list -> folder tree -> file list; the tree moves its drive list back
// and writes its folder into a label, the filter list sets the file list's
// mask, and the file list writes the chosen file into an edit field.
#ifndef CUSTOMFILECONTROLS_H
#define CUSTOMFILECONTROLS_H

#include <cstdint>
#include <vector>

#include "CustomListBox.h"
#include "FileUtilsUnit.h"
#include "spcc/StdCtrls.h"

class TCustomDriveComboBox;
class TCustomFilelistBox;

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
  // The file list that follows this tree's folder.
  TCustomFilelistBox* FileList() const { return FileList_; }
  void SetFileList(TCustomFilelistBox* Value);

  spcc::TNotifyEvent OnChange;

 private:
  friend class TCustomDriveComboBox;
  friend class TCustomFilelistBox;
  void SetPicture(spcc::TBitmap*& Picture, spcc::TBitmap*& Mask, spcc::TBitmap* Value);
  spcc::TBitmap* PictureOpen_ = nullptr;
  spcc::TBitmap* PictureOpenMask_ = nullptr;
  spcc::TBitmap* PictureClosed_ = nullptr;
  spcc::TBitmap* PictureClosedMask_ = nullptr;
  rtl::ShortString Directory_;
  spcc::TLabel* DirLabel_ = nullptr;
  TCustomDriveComboBox* LinkedDriveBox_ = nullptr;
  TCustomFilelistBox* FileList_ = nullptr;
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

// Kinds of directory entry a file list searches for (bits of FileType).
enum TFileTypeBit : uint32_t {
  ftReadOnly = 1u << 0,
  ftHidden = 1u << 1,
  ftSystem = 1u << 2,
  ftVolumeID = 1u << 3,  // adds no search attribute
  ftDirectory = 1u << 4,
  ftArchive = 1u << 5,
  ftNormal = 1u << 6,  // plain entries: adds no search attribute
};
using TFileType = uint32_t;

// The sorted files of one folder that match Mask and none of ExcludeMask
// (both ";"-separated); folders appear as "[" + name + "]".
class TCustomFilelistBox : public TCustomListBox {
  SPCC_CLASS(TCustomFilelistBox, TCustomListBox)

 public:
  void SetupComponent() override;
  void Notification(spcc::TComponent* AComponent, spcc::TOperation Operation) override;
  void CreateWnd() override;
  void ItemFocus(int Index) override;
  // Updates the edit field, then fires OnChange.
  virtual void Change();

  // Lists another folder ('' the current one; a relative name is taken
  // below the current folder of the list's drive) and moves the linked tree.
  void SetDirectory(const rtl::ShortString& Value);
  const rtl::ShortString& Directory() const { return Directory_; }
  char Drive() const { return Directory_.length() ? Directory_[0] : '\0'; }
  void RefreshFileList();
  // The selected item with its folder ('' without a selection).
  rtl::ShortString GetFileName() const;

  const rtl::ShortString& Mask() const { return Mask_; }
  void SetMask(const rtl::ShortString& Value);  // '' is stored as "*"
  const rtl::ShortString& ExcludeMask() const { return ExcludeMask_; }
  void SetExcludeMask(const rtl::ShortString& Value);
  TFileType FileType() const { return FileType_; }
  void SetFileType(TFileType Value);
  spcc::TEdit* FileEdit() const { return FileEdit_; }
  void SetFileEdit(spcc::TEdit* Value);
  TCustomDirectoryListBox* LinkedDirList() const { return LinkedDirList_; }

  spcc::TNotifyEvent OnChange;

 private:
  friend class TCustomDirectoryListBox;
  void ShowInEdit();
  rtl::ShortString Mask_ = "*";
  rtl::ShortString ExcludeMask_;
  rtl::ShortString Directory_;
  TFileType FileType_ = ftNormal;
  spcc::TEdit* FileEdit_ = nullptr;
  TCustomDirectoryListBox* LinkedDirList_ = nullptr;
};

// A drop-down of the descriptions of Filter ("description|mask|..."); the
// chosen item's mask becomes the linked file list's Mask.
class TCustomFilterComboBox : public spcc::TComboBox {
  SPCC_CLASS(TCustomFilterComboBox, spcc::TComboBox)

 public:
  ~TCustomFilterComboBox() override;
  void SetupComponent() override;
  void Notification(spcc::TComponent* AComponent, spcc::TOperation Operation) override;
  void CreateWnd() override;
  void ItemSelect(int Index) override;
  // Sets the file list's mask, then fires OnChange.
  void Change() override;

  // The chosen item's mask; "*.*" without one.
  rtl::ShortString GetMask() const;
  const rtl::ShortString& Filter() const { return Filter_; }
  void SetFilter(const rtl::ShortString& Value);
  TCustomFilelistBox* FileList() const { return FileList_; }
  void SetFileList(TCustomFilelistBox* Value);
  const rtl::TStringList* Masks() const { return Masks_; }

 private:
  void BuildFilterList();
  rtl::ShortString Filter_;
  TCustomFilelistBox* FileList_ = nullptr;
  rtl::TStringList* Masks_ = nullptr;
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
