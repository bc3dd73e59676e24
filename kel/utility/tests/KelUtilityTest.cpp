// Memory helpers, list release, the program's own path and CheckSystemError.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KelUtility.h"
#include "doscalls.h"
#include "os2test.h"

namespace {

// The buffer starts as 0xAA everywhere, so a write outside bytes 2 to 5 would show up as a changed
// byte. The same reference array then shows that sizes 0, -1 and INT32_MIN write nothing at all.
TEST(FillMem, FillsExactlySizeBytesAndNothingForZeroOrLess) {
  unsigned char buffer[8];
  std::memset(buffer, 0xAA, sizeof buffer);
  FillMem(buffer + 2, 4, 0x11);
  const unsigned char filled[8] = {0xAA, 0xAA, 0x11, 0x11, 0x11, 0x11, 0xAA, 0xAA};
  EXPECT_EQ(std::memcmp(buffer, filled, sizeof buffer), 0);
  // A negative size must not become a huge count.
  for (int32_t size : {0, -1, INT32_MIN}) {
    FillMem(buffer, size, 0x55);
    EXPECT_EQ(std::memcmp(buffer, filled, sizeof buffer), 0) << "size " << size;
  }
}

// The argument order is source, destination, count. Copying "abcde" two bytes forward gives
// "ababcdeh". A plain front-to-back byte loop would reread its own output and give "abababah", so
// the expectation shows the copy handles overlap.
TEST(CopyMem, CopiesOverlappingRangesAsThroughATemporary) {
  char forward[] = "abcdefgh";
  CopyMem(forward, forward + 2, 5);
  EXPECT_STREQ(forward, "ababcdeh");
  char backward[] = "abcdefgh";
  CopyMem(backward + 2, backward, 5);
  EXPECT_STREQ(backward, "cdefgfgh");
  // A zero count with null pointers must return without dereferencing either pointer.
  CopyMem(nullptr, nullptr, 0);  // nothing to copy, nothing touched
}

// Each destruction increments the caller's counter, which lets a test count the deleted list
// items. Because it holds a reference, the int must outlive every Counted.
struct Counted : rtl::TObject {
  explicit Counted(int& destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++destroyed_; }
  int& destroyed_;
};

// The list holds two objects and a null slot. Two destructions show that null slots are skipped,
// and the list keeps all three slots, each now null.
TEST(ReleaseListItems, DestroysThePresentObjectsAndKeepsTheCount) {
  int destroyed = 0;
  rtl::TList list;
  list.Add(new Counted(destroyed));
  list.Add(nullptr);
  list.Add(new Counted(destroyed));
  ReleaseListItems(list);
  EXPECT_EQ(destroyed, 2);
  ASSERT_EQ(list.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Get(i), nullptr);
}

// The pointer variable itself is passed, so the call can clear it. A null variable is accepted and
// stays null.
TEST(ReleaseListAndItems, FreesListAndItemsAndClearsTheVariable) {
  rtl::TList* none = nullptr;
  ReleaseListAndItems(none);
  EXPECT_EQ(none, nullptr);

  int destroyed = 0;
  auto* list = new rtl::TList;
  list->Add(nullptr);
  list->Add(new Counted(destroyed));
  ReleaseListAndItems(list);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list, nullptr);
}

class KelUtilityOnSystem : public ::testing::Test {
 protected:
  os2test::TempRoot root;
};

// The text of CheckSystemError's exception, or "" when it raises nothing.
std::string RaisedText(ULONG code, const rtl::ShortString& message) {
  try {
    CheckSystemError(code, message);
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return "";
}

TEST_F(KelUtilityOnSystem, CheckSystemErrorBuildsMessageCodeAndSystemText) {
  EXPECT_EQ(RaisedText(0, "Error getting shared mem"), "");

  // The platform's own text for the number, without its line end.
  char text[512];
  ULONG length = 0;
  ASSERT_EQ(DosGetMessage(nullptr, 0, text, sizeof text, ERROR_FILE_NOT_FOUND, "OSO001.MSG",
                          &length),
            0u);
  std::string platformText(text, length);
  while (!platformText.empty() && (platformText.back() == '\n' || platformText.back() == '\r'))
    platformText.pop_back();
  ASSERT_FALSE(platformText.empty());
  EXPECT_EQ(RaisedText(ERROR_FILE_NOT_FOUND, "Error getting shared mem"),
            "Error getting shared mem: [2] " + platformText);
  EXPECT_EQ(SysErrorMessage(ERROR_FILE_NOT_FOUND), platformText);
}

// 9999 has no message text, so "SYS" followed by the number takes its place.
TEST_F(KelUtilityOnSystem, CheckSystemErrorFallsBackToSysNumberAndCutsAt255) {
  EXPECT_EQ(RaisedText(9999, "Error suballocating memory"),
            "Error suballocating memory: [9999] SYS9999");
  EXPECT_EQ(SysErrorMessage(12345), "SYS12345");
  EXPECT_EQ(SysErrorMessage(64999), "SYS64999");

  // The full text would be 250 'm' plus ": [9999] SYS9999", which is 266 characters. The cut at
  // 255 keeps only ": [99" of the tail.
  std::string text = RaisedText(9999, std::string(250, 'm'));
  EXPECT_EQ(text, std::string(250, 'm') + ": [99");
}

}  // namespace
