// The viewer protocol: which messages carry a text block, and the text
// block read only where all of it lies inside the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ViewerMessages.h"

namespace {

// CarriesTextBlock must be true for the five messages whose first parameter is text. It must be
// false for the others, and for WM_CLOSE and WM_USER + 304.
TEST(ViewerMessagesTest, EachMessageSaysWhatItsFirstParameterIs) {
  for (ULONG msg : std::initializer_list<ULONG>{VM_DISPLAY_PANEL_NAME, VM_SEARCH, VM_GLOBAL_SEARCH, VM_SET_HELP_FILES, VM_SET_TITLE})
    EXPECT_TRUE(CarriesTextBlock(msg)) << msg;
  for (ULONG msg : std::initializer_list<ULONG>{VM_VIEWER_READY, VM_HELP_CONTENTS, VM_HELP_INDEX, VM_DISPLAY_PANEL, VM_FORGET_VIEWER,
                    VM_SHOW_USAGE, WM_CLOSE, WM_USER + 304})
    EXPECT_FALSE(CarriesTextBlock(msg)) << msg;
  EXPECT_EQ(FindViewerMessage(VM_DISPLAY_PANEL)->mp1, ViewerPayload::PanelNumber);
  EXPECT_EQ(FindViewerMessage(VM_VIEWER_READY)->to, ViewerReceiver::HelpWindow);
  // Every number once.
  for (const ViewerMessage& m : kViewerMessages) EXPECT_EQ(FindViewerMessage(m.msg), &m);
}

TEST(ViewerMessagesTest, ATextBlockIsFoundOnlyWhenAllOfItLiesInsideTheHeap) {
  alignas(8) char heap[64] = {};
  char* const end = heap + sizeof heap;
  // A block as a sender lays it out: length word, text, NUL.
  char* text = TextBlock::Start(heap + 8, 6);
  // A room of 6 holds "hello" and its NUL.
  ASSERT_TRUE(TextBlock::PutText(text, 6, "hello"));
  EXPECT_FALSE(TextBlock::PutText(text, 5, "hello")) << "no room for the NUL";
  // The allocation is the four-byte length word plus the length, so 4 + 6 = 10. 0xFFFFFFFC plus 4
  // is 2^32, where 0 comes back.
  EXPECT_EQ(TextBlock::AllocationFor(0xFFFFFFFC), 0u);
  EXPECT_EQ(TextBlock::AllocationFor(6), 10u);

  const TextBlock found = TextBlock::Find(heap, end, text);
  ASSERT_TRUE(found.Valid());
  EXPECT_EQ(found.text, "hello");
  EXPECT_EQ(found.lengthWord, 6u);
  // The allocation starts at heap + 8, four bytes before the text at heap + 12.
  EXPECT_EQ(found.allocation, heap + 8);
  EXPECT_EQ(found.allocationSize, 10u);

  struct Case {
    const char* what;
    size_t at;  // the text's offset in the heap
    uint32_t lengthWord;
    TextBlock::Fault fault;
    std::string text;
  } cases[] = {
      {"its length word before the heap", 2, 1, TextBlock::Fault::Outside, ""},
      {"past the heap", 65, 1, TextBlock::Fault::Outside, ""},
      {"a length word of 0", 20, 0, TextBlock::Fault::BadLength, ""},
      {"a text one byte past the heap", 20, 45, TextBlock::Fault::BadLength, ""},
      {"a text that ends with the heap", 20, 44, TextBlock::Fault::None, "ab"},
      {"no NUL within its length", 20, 2, TextBlock::Fault::None, "ab"},
  };
  // A text at offset 20 with length 44 ends exactly at 64, the heap's end, and is accepted. Length
  // 45 reaches one byte past and is rejected.
  for (const Case& c : cases) {
    std::memset(heap, 0, sizeof heap);
    // The length word is written only when all four of its bytes land inside the heap, and "ab"
    // only when it fits. So the offset 2 and 65 cases leave the heap zeroed.
    if (c.at >= 4 && c.at <= sizeof heap) {
      TextBlock::Start(heap + c.at - 4, c.lengthWord);
      if (c.at + 2 <= sizeof heap) std::memcpy(heap + c.at, "ab", 2);
    }
    const TextBlock b = TextBlock::Find(heap, end, heap + c.at);
    EXPECT_EQ(b.fault, c.fault) << c.what;
    EXPECT_EQ(std::string(b.text), c.text) << c.what;
  }
}

}  // namespace
