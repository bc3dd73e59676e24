/*
 * Creates the message form's controls once in SetupComponent, then lays them out in SetupShow each
 * time the form is shown, using the fields the caller set. SetupShow picks the icon for the
 * message type and makes a row for the icon and memo as tall as the taller of the two. It adds the
 * list when asked for and centres a button row with the captions and modal results of OK/Cancel or
 * Yes/No. The Help button hands the selected item's object to the caller's callback, and
 * InitKelMessageForm, run once, draws three icon bitmaps in memory, registers them and the
 * classes, and fills the shared captions.
 */
#include "KelMessageForm.h"

#include <vector>

#include "os2bytes.h"

using namespace spcc;

// Shared by every message form; empty until MessageFormLanguageProc runs, which InitKelMessageForm
// does once.
rtl::ShortString OKButtonCaption, CancelButtonCaption, HelpButtonCaption, YesButtonCaption, NoButtonCaption;

SPCC_DEFINE_CLASS(TMessageForm) {
  b.Field("OKButton", &TMessageForm::OKButton);
  b.Field("CancelButton", &TMessageForm::CancelButton);
  b.Field("HelpButton", &TMessageForm::HelpButton);
  b.Field("Image", &TMessageForm::Image);
  b.Field("MessageMemo", &TMessageForm::MessageMemo);
  b.Field("ListBox", &TMessageForm::ListBox);
  b.Method("HelpButtonOnClick", &TMessageForm::HelpButtonOnClick);
}

TMessageForm::~TMessageForm() = default;

void TMessageForm::SetupComponent() {
  inherited::SetupComponent();
  SetBounds(Left(), Bottom(), 375, 300);
  // Every button starts at the same place, 80 by 30 with its bottom at 10; SetupShow sets each
  // one's left and caption later.
  auto button = [this](const rtl::ShortString& caption) {
    TButton* b = Create<TButton>(this);
    b->SetParent(this);
    b->SetBounds(0, 10, 80, 30);
    b->SetCaption(caption);
    return b;
  };
  OKButton = button(OKButtonCaption);
  CancelButton = button(CancelButtonCaption);
  HelpButton = button(HelpButtonCaption);
  HelpButton->OnClick = TNotifyEvent(this, &TMessageForm::HelpButtonOnClick, "HelpButtonOnClick");

  Image = Create<TSystemIcon>(this);
  Image->SetParent(this);
  Image->SetBounds(10, 220, Image->Width(), Image->Height());

  MessageMemo = Create<TCustomMemo>(this);
  MessageMemo->SetBorderVisible(false);
  MessageMemo->SetReadOnly(true);
  MessageMemo->SetParent(this);
  MessageMemo->SetBounds(55, 160, 300, 105);
  MessageMemo->SetParentColor(true);

  ListBox = Create<TListBox>(this);
  ListBox->SetParent(this);
  ListBox->SetBounds(50, OKButton->Bottom() + OKButton->Height() + 10, 275, 110);
}

void TMessageForm::SetupShow() {
  inherited::SetupShow();
  MessageMemo->SetMemoText(MessageText ? MessageText : "");
  // The text height needs the memo's window.
  MessageMemo->HandleNeeded();
  int32_t textHeight = MessageMemo->QueryTextHeight() + 10;

  switch (MessageType) {
    case mtInformation: Image->SetID(siIconInformation); break;
    case mtQuestion: Image->SetID(siIconQuestion); break;
    case mtError: Image->SetID(siIconError); break;
    case mtWarning: Image->SetID(siIconWarning); break;
    default: break;  // the information icon stays
  }

  int32_t iconHeight = Image->Height();
  // The taller of icon and text sets the row: a text 40 pels high gives 50 with the margin, which
  // beats an icon 32 high.
  int32_t contentHeight = iconHeight > textHeight ? iconHeight : textHeight;
  MessageMemo->SetHeight(contentHeight);

  // Bottom to top: the button row, two margins, the content row and a top margin; with 30-pel
  // buttons and a 50-pel row that is 110, and a 110-pel list adds 120, giving 230.
  int32_t formHeight = OKButton->Height() + 10 + 10 + contentHeight + 10;
  if (ShowList) formHeight += ListBox->Height() + 10;
  ListBox->SetVisible(ShowList);

  // The content row sits under the top margin with the icon centred in it: memo bottom 230 - 10 -
  // 50 = 170, icon bottom 170 + (50 - 32) / 2 = 179.
  MessageMemo->SetBottom(formHeight - 10 - contentHeight);
  Image->SetBottom(MessageMemo->Bottom() + (contentHeight - iconHeight) / 2);

  int32_t memoLeft = Image->Width() + 10 + 10;
  MessageMemo->SetLeft(memoLeft);
  ListBox->SetLeft(memoLeft);
  ListBox->SetWidth(ClientWidth() - 2 * memoLeft);

  SetClientHeight(formHeight);

  // The visible buttons, with 10-pel gaps, are centred; Help takes the first place even when
  // hidden and moves OK along only when shown. In a client 360 wide with three 80-pel buttons the
  // row is 260 wide: Help at 50, OK at 140, Cancel at 230.
  int32_t buttonsWidth = OKButton->Width();
  if (ShowHelp) buttonsWidth += HelpButton->Width() + 10;
  if (ShowCancel) buttonsWidth += CancelButton->Width() + 10;
  int32_t x = ClientWidth() / 2 - buttonsWidth / 2;
  HelpButton->SetLeft(x);
  if (ShowHelp) x += HelpButton->Width() + 10;
  OKButton->SetLeft(x);
  x += OKButton->Width() + 10;
  CancelButton->SetLeft(x);

  CancelButton->SetVisible(ShowCancel);
  // Without a Cancel button, OK also serves as the form's cancel button.
  TForm::SetCancelButton(ShowCancel ? CancelButton : OKButton);
  // Enter answers with the OK (Yes) button also from the text and the list.
  TForm::SetDefaultButton(OKButton);

  // The same two buttons serve both kinds of question; only captions and modal results change, so
  // callers test mrYes and mrNo instead of mrOK and mrCancel.
  if (YesNo) {
    OKButton->SetCaption(YesButtonCaption);
    OKButton->SetModalResult(mrYes);
    CancelButton->SetCaption(NoButtonCaption);
    CancelButton->SetModalResult(mrNo);
  } else {
    OKButton->SetCaption(OKButtonCaption);
    OKButton->SetModalResult(mrOK);
    CancelButton->SetCaption(CancelButtonCaption);
    CancelButton->SetModalResult(mrCancel);
  }
  // With mrNone, pressing Help runs its handler without closing the form.
  HelpButton->SetModalResult(mrNone);
  HelpButton->SetVisible(ShowHelp);

  SetActiveControl(OKButton);
  OKButton->SetFocus();
}

void TMessageForm::HelpButtonOnClick(rtl::TObject*) {
  // No callback: the button does nothing.
  if (!HelpCallback) return;
  // With nothing selected the callback gets nil, else the object stored with the selected item.
  int index = ListBox->ItemIndex();
  HelpCallback(index == -1 ? nullptr : ListBox->ItemObject(index));
}

void MessageFormLanguageProc(TLanguageTable* Language, bool Apply) {
  if (Language) Language->Prefix = "MessageForm.";
  ApplyLanguageString(Language, Apply, OKButtonCaption, "OKButtonCaption", "~OK");
  ApplyLanguageString(Language, Apply, CancelButtonCaption, "CancelButtonCaption", "~Cancel");
  ApplyLanguageString(Language, Apply, HelpButtonCaption, "HelpButtonCaption", "~Help");
  ApplyLanguageString(Language, Apply, YesButtonCaption, "YesButtonCaption", "~Yes");
  ApplyLanguageString(Language, Apply, NoButtonCaption, "NoButtonCaption", "~No");
}

namespace {

// A 32 x 32, 16-colour picture in the platform's bitmap format: a disc of
// one colour with a white sign on it, on a grey background.
std::vector<uint8_t> MakeSignBitmap(uint8_t r, uint8_t g, uint8_t b, const char* const sign[12]) {
  // Each row holds 32 four-bit pels in 16 bytes, already a multiple of 4; 26 header bytes, a
  // 48-byte table and 512 pel bytes make 586 in all.
  const uint32_t cx = 32, cy = 32, row = 16;  // 4 bits per pel, rows of 4-byte multiples
  const uint32_t header = 14 + 12, table = 16 * 3, bits = row * cy;
  std::vector<uint8_t> out(header + table + bits, 0);
  os2bytes::ByteWriter head(out.data(), out.size());
  head.U16(0x4D42);  // "BM"
  head.U32(static_cast<uint32_t>(out.size()));
  head.U32(0);  // hot spot
  head.U32(header + table);
  head.U32(12);
  head.U16(cx);
  head.U16(cy);
  head.U16(1);
  head.U16(4);
  // Colour table (blue, green, red): 0 grey, 1 the disc, 2 white, 3 black.
  const uint8_t colours[4][3] = {{0xC0, 0xC0, 0xC0}, {b, g, r}, {0xFF, 0xFF, 0xFF}, {0, 0, 0}};
  // Only four of the 16 table entries are written; the rest stay zero and no pel uses them.
  for (const auto& c : colours) head.Write(c, 3);
  uint8_t* px = &out[header + table];
  for (uint32_t y = 0; y < cy; ++y) {
    for (uint32_t x = 0; x < cx; ++x) {
      // Doubled distances put the centre between pels 15 and 16: in row 16, pel 0 gives 962
      // (grey), pel 1 gives 842 (the black ring), pel 2 gives 730 (the disc).
      int dx = int(x) * 2 - 31, dy = int(y) * 2 - 31;
      int d2 = dx * dx + dy * dy;
      uint8_t c = d2 <= 28 * 28 ? 1 : (d2 <= 30 * 30 ? 3 : 0);
      // The sign: 12 x 12 cells of 2 x 2 pels, centred; rows top first.
      int sx = (int(x) - 4) / 2, sy = 11 - (int(y) - 4) / 2;
      // Within the square from 4 to 27 a '#' cell turns its four pels white; sx runs 0 to 11, and
      // as row 0 is the picture's bottom row, y 27 reads sign[0] and y 4 reads sign[11].
      if (int(x) >= 4 && int(x) < 28 && int(y) >= 4 && int(y) < 28 && sign[sy][sx] == '#') c = 2;
      uint8_t& cell = px[y * row + x / 2];
      // Two pels per byte, the even pel in the high nibble: pel 5 of a row goes in the low nibble
      // of that row's byte 2.
      cell = x % 2 ? uint8_t((cell & 0xF0) | c) : uint8_t((cell & 0x0F) | (c << 4));
    }
  }
  return out;
}

// Each sign is 12 rows of 12 cells, top row first; '#' marks a white cell, anything else leaves
// the disc.
const char* const kErrorSign[12] = {"            ", " ##      ## ", "  ##    ##  ", "   ##  ##   ",
                                    "    ####    ", "     ##     ", "    ####    ", "   ##  ##   ",
                                    "  ##    ##  ", " ##      ## ", "            ", "            "};
const char* const kQuestionSign[12] = {"    ####    ", "   ##  ##   ", "       ##   ", "      ##    ",
                                       "     ##     ", "     ##     ", "     ##     ", "            ",
                                       "     ##     ", "     ##     ", "            ", "            "};
const char* const kInfoSign[12] = {"     ##     ", "     ##     ", "            ", "    ###     ",
                                   "     ##     ", "     ##     ", "     ##     ", "     ##     ",
                                   "     ##     ", "    ####    ", "            ", "            "};

}  // namespace

void InitKelMessageForm() {
  static bool done = false;
  if (done) return;
  done = true;
  // Colours are passed as red, green, blue and stored in the table in the reverse order.
  std::vector<uint8_t> error = MakeSignBitmap(0xC0, 0, 0, kErrorSign);
  std::vector<uint8_t> question = MakeSignBitmap(0, 0x80, 0, kQuestionSign);
  std::vector<uint8_t> info = MakeSignBitmap(0, 0, 0xC0, kInfoSign);
  RegisterBitmapResource("ERRORBITMAP", error.data(), static_cast<uint32_t>(error.size()));
  RegisterBitmapResource("QUESTIONBITMAP", question.data(), static_cast<uint32_t>(question.size()));
  RegisterBitmapResource("INFOBITMAP", info.data(), static_cast<uint32_t>(info.size()));
  RegisterClasses<TButton, TImage, TMessageForm, TCustomMemo, TListBox>();
  RegisterLanguageProc(&MessageFormLanguageProc);
  // Run once with no table, so the captions are filled before any language is chosen.
  MessageFormLanguageProc(nullptr, true);
}

static rtl::UnitRegistrar unitRegistrar("KelMessageForm", [] { InitKelMessageForm(); });
