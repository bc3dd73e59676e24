// The sequence comparison every message test relies on: a comparison that
// passed what differs would let all their tables pass.
#include "MessageSequence.h"

using namespace msgseq;

namespace {

// The failure messages print these handles in hex, so the expected texts below spell them as
// 0x80000010 and 0x80000011.
constexpr HWND kA = 0x80000010, kB = 0x80000011;

// Adds kMp1 and kMp2 to every recorded entry, so its parameters always print as numbers (mp1=0x0).
// An expected entry that asks for no parameters prints them as mp1=* instead.
Entry Got(HWND hwnd, ULONG msg, unsigned how, ULONG mp1 = 0, ULONG mp2 = 0, std::string data = {}) {
  return {hwnd, msg, how | kMp1 | kMp2, mp1, mp2, std::move(data)};
}

TEST(MessageSequence, ComparesEachEntryInOrderAndNamesTheFirstDifference) {
  // The recorded side: a sent, a posted, then a sent entry that carries parameters and data. Each
  // case below is compared against these three.
  const std::vector<Entry> log = {Got(kA, WM_CREATE, kSentMsg), Got(kA, WM_PAINT, kPostedMsg),
                                  Got(kB, WM_SETFOCUS, kSentMsg, kA, TRUE, "seen")};
  struct Case {
    const char* name;
    std::vector<Entry> want;
    const char* failure;  // a part of the message, or nullptr: the same
  } cases[] = {
      {"the same", {S(kA, WM_CREATE), P(kA, WM_PAINT, 0, 0), S(kB, WM_SETFOCUS, kA, TRUE).with("seen")}, nullptr},
      {"either way, any window, parameters not asked",
       {E(kA, WM_CREATE), Make(0, WM_PAINT, 0, {}, {}), S(kB, WM_SETFOCUS)}, nullptr},
      {"an optional entry absent", {S(kA, WM_CREATE), S(kA, WM_SIZE).optional(), P(kA, WM_PAINT), S(kB, WM_SETFOCUS)},
       nullptr},
      {"an optional entry present", {S(kA, WM_CREATE), P(kA, WM_PAINT).optional(), S(kB, WM_SETFOCUS)}, nullptr},
      {"sent for posted", {S(kA, WM_CREATE), S(kA, WM_PAINT), S(kB, WM_SETFOCUS)}, "expected 1 "},
      {"another window", {S(kA, WM_CREATE), P(kB, WM_PAINT), S(kB, WM_SETFOCUS)}, "expected 1 "},
      {"another parameter", {S(kA, WM_CREATE), P(kA, WM_PAINT), S(kB, WM_SETFOCUS, kA, FALSE)}, "expected 2 "},
      {"other data", {S(kA, WM_CREATE), P(kA, WM_PAINT), S(kB, WM_SETFOCUS).with("unseen")}, "expected 2 "},
      {"swapped", {P(kA, WM_PAINT), S(kA, WM_CREATE), S(kB, WM_SETFOCUS)}, "expected 0 "},
      {"one missing", {S(kA, WM_CREATE), P(kA, WM_PAINT), S(kB, WM_SETFOCUS), S(kB, WM_DESTROY)},
       "expected 3 {0x80000011 WM_DESTROY (0x2) sent mp1=* mp2=*} is missing"},
      {"one too many", {S(kA, WM_CREATE), P(kA, WM_PAINT)}, "more messages than expected, from recorded 2"},
      {"nothing expected", {}, "from recorded 0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = SameSequence(log, c.want);
    // The result converts to true only when the sequences match, so a case passes only if success
    // is exactly what it expected.
    EXPECT_EQ(static_cast<bool>(result), c.failure == nullptr) << result.message();
    if (c.failure) {
      // Checks only a part of the text. "expected N " names the first expected entry that differs.
      // In "swapped" that is entry 0, a posted WM_PAINT against a sent WM_CREATE.
      EXPECT_NE(std::string(result.message()).find(c.failure), std::string::npos) << result.message();
    }
  }
  // Both lists are printed, the place marked in each.
  auto result = SameSequence(log, {S(kA, WM_CREATE), S(kA, WM_PAINT)});
  // Entry 1 is marked with " > " because a sent WM_PAINT was expected where a posted one was
  // recorded.
  EXPECT_NE(std::string(result.message()).find("expected:\n   0 {0x80000010 WM_CREATE (0x1) sent mp1=* mp2=*}\n > 1 "),
            std::string::npos)
      << result.message();
  // The match stops at "(" so that WM_PAINT's message number is not pinned here.
  EXPECT_NE(std::string(result.message()).find("recorded:\n   0 {0x80000010 WM_CREATE (0x1) sent mp1=0x0 mp2=0x0}\n > 1 "
                                                "{0x80000010 WM_PAINT ("),
            std::string::npos)
      << result.message();
}

}  // namespace
