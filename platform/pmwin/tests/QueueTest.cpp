// What a queue holds, posts to a full queue, processes flooding each other,
// and structures carried behind a message parameter between processes.
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "MessageSequence.h"

using namespace pmtest;
using os2test::spawnChild;
using os2test::waitExit;

namespace {

constexpr ULONG kNumbered = WM_USER + 1;  // mp1: a number, mp2: the window to answer (or 0)
constexpr ULONG kDone = WM_USER + 2;
constexpr ULONG kSeen = WM_USER + 3;      // answers how many WM_COMMAND the window saw

HWND ObjectWindow(HAB hab, PCSZ cls, PFNWP proc) {
  WinRegisterClass(hab, cls, proc, 0, 0);
  return WinCreateWindow(HWND_OBJECT, cls, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
}

// Records the numbered messages and the end of a flood; a number with a
// window in mp2 is answered there with the same number.
MRESULT EXPENTRY Collector(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kNumbered || msg == kDone) msgseq::Record(hwnd, msg, mp1, mp2);
  if (msg == kNumbered && HWNDFROMMP(mp2)) WinPostMsg(HWNDFROMMP(mp2), kNumbered, mp1, nullptr);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The numbers received, in order.
std::vector<unsigned long> Received() {
  std::vector<unsigned long> out;
  for (auto& e : msgseq::Only(kNumbered)) out.push_back(e.mp1);
  return out;
}

std::string Join(const std::vector<unsigned long>& v) {
  std::string s;
  for (auto n : v) s += std::to_string(n) + " ";
  return s;
}

void Pump(HAB hab) {
  QMSG q;
  while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

// Posts count numbered messages to a window without reading its own queue
// meanwhile; returns the numbers that were accepted.
std::vector<unsigned long> Flood(HWND target, int count) {
  std::vector<unsigned long> accepted;
  for (int i = 0; i < count; ++i)
    if (WinPostMsg(target, kNumbered, MPFROMLONG(i), nullptr)) accepted.push_back(i);
  return accepted;
}

// Tells the other side that the flood is over (retrying while its queue is
// full), then serves the queue until the other side says the same.
bool FinishFlood(HAB hab, HWND other) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!WinPostMsg(other, kDone, nullptr, nullptr)) {
    Pump(hab);
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
  return PumpUntil(hab, [] { return !msgseq::Only(kDone).empty(); });
}

OS2TEST_CHILD(sized) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, std::stol(args.at(1)));
  Publish(args.at(0), {ObjectWindow(hab, "Collector", Collector)});
  RunLoop(hab);
  return 0;
}

OS2TEST_CHILD(flooder) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  HWND parent = std::stoul(args.at(1));
  Publish(args.at(0), {ObjectWindow(hab, "Collector", Collector)});
  auto accepted = Flood(parent, std::stoi(args.at(2)));
  if (!FinishFlood(hab, parent)) return 1;
  os2test::writeFile(args.at(0) + ".result", Join(accepted) + "\n" + Join(Received()) + "\n");
  return 0;
}

// Answers WM_ADJUSTWINDOWPOS from the structure it is given: x + y, and
// doubles its width; counts the WM_COMMAND it sees.
int commands = 0;
MRESULT EXPENTRY Adjuster(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_ADJUSTWINDOWPOS) {
    auto* swp = static_cast<PSWP>(PVOIDFROMMP(mp1));
    if (!swp) return MRFROMLONG(0xFFFF);
    swp->cx *= 2;
    return MRFROMLONG(swp->x + swp->y);
  }
  if (msg == WM_COMMAND) ++commands;
  if (msg == kSeen) return MRFROMLONG(commands);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

OS2TEST_CHILD(adjuster) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  Publish(args.at(0), {ObjectWindow(hab, "Adjuster", Adjuster)});
  RunLoop(hab);
  return 0;
}

class Queues : public PmFixture {
 protected:
  void SetUp() override {
    PmFixture::SetUp();
    msgseq::Log().clear();
  }
  std::vector<unsigned long> publisher(const std::string& child, const std::vector<std::string>& args, pid_t& pid) {
    std::vector<std::string> all = {file(child)};
    all.insert(all.end(), args.begin(), args.end());
    pid = spawnChild(child, all);
    return AwaitPublished(file(child));
  }
};

struct SizeCase {
  const char* name;
  long asked;        // WinCreateMsgQueue's count
  size_t holds;      // what the queue then holds
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class QueueSizes : public Queues, public ::testing::WithParamInterface<SizeCase> {};

// The receiver is stopped: posts fill its queue to its size, then answer
// FALSE (in bounded time: the test would hang otherwise); when it goes on it
// gets every accepted message, in order, and nothing else.
TEST_P(QueueSizes, HoldWhatTheCreatorAskedAndRefuseMoreWhileTheReceiverIsStopped) {
  HWND mine = ObjectWindow(hab, "Collector", Collector);
  pid_t child;
  auto h = publisher("sized", {std::to_string(GetParam().asked)}, child);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(::kill(child, SIGSTOP), 0);
  const size_t tries = GetParam().holds + 4;
  std::vector<int> okays;
  for (size_t i = 0; i < tries; ++i)
    okays.push_back(WinPostMsg(h[0], kNumbered, MPFROMLONG(i), MPFROMHWND(mine)) ? 1 : 0);
  EXPECT_EQ(std::vector<int>(okays.begin(), okays.begin() + static_cast<long>(GetParam().holds)),
            std::vector<int>(GetParam().holds, 1));
  EXPECT_EQ(std::vector<int>(okays.begin() + static_cast<long>(GetParam().holds), okays.end()), std::vector<int>(4, 0));
  EXPECT_TRUE(WinIsWindow(hab, h[0])) << "a full queue is not a window that is gone";

  ASSERT_EQ(::kill(child, SIGCONT), 0);
  // The child answers each message it gets with the same number.
  ASSERT_TRUE(PumpUntil(hab, [&] { return msgseq::Log().size() >= GetParam().holds; }));
  std::vector<msgseq::Entry> expected;
  for (size_t i = 0; i < GetParam().holds; ++i) expected.push_back(msgseq::P(mine, kNumbered, i, 0));
  EXPECT_SEQ(msgseq::Log(), (expected));

  auto posts = trace("WinPostMsg");
  ASSERT_GE(posts.size(), tries);
  EXPECT_EQ(posts[GetParam().holds - 1]["ok"], "1");
  EXPECT_EQ(posts[GetParam().holds]["ok"], "0");
  EXPECT_EQ(posts[GetParam().holds]["mp1"], Hex(GetParam().holds));
  WinPostMsg(h[0], WM_QUIT, nullptr, nullptr);
  EXPECT_EQ(waitExit(child), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, QueueSizes,
                         ::testing::Values(SizeCase{"Three", 3, 3}, SizeCase{"PlatformDefault", 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two processes post to each other without reading while they post: neither
// waits for ever, and each gets exactly what the other's posts accepted, in order.
TEST_F(Queues, ProcessesFloodingEachOtherNeitherHangNorLoseWhatWasAccepted) {
  HWND mine = ObjectWindow(hab, "Collector", Collector);
  const int count = 120;  // more than a queue of the default size holds
  pid_t child;
  auto h = publisher("flooder", {std::to_string(mine), std::to_string(count)}, child);
  ASSERT_EQ(h.size(), 1u);
  auto accepted = Flood(h[0], count);
  ASSERT_TRUE(FinishFlood(hab, h[0]));
  ASSERT_EQ(waitExit(child), 0);
  auto lines = os2test::readLines(file("flooder") + ".result");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], Join(accepted)) << "what the child received";
  EXPECT_EQ(Join(Received()), lines[0]) << "what this process received";
  EXPECT_FALSE(accepted.empty());
}

// A structure behind a parameter travels to the other process and back;
// a pointer the table does not know, or data in a post, is refused.
TEST_F(Queues, StructuresBehindAParameterTravelBetweenProcessesAndUnknownPointersAreRefused) {
  pid_t child;
  auto h = publisher("adjuster", {}, child);
  ASSERT_EQ(h.size(), 1u);
  HWND theirs = h[0];

  SWP swp{};
  swp.x = 10;
  swp.y = 20;
  swp.cx = 30;
  EXPECT_EQ(LONGFROMMR(WinSendMsg(theirs, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), nullptr)), 30u);
  EXPECT_EQ(swp.cx, 60) << "the receiver's change came back";
  // The same from a thread without a queue (its answers come to a port of its own).
  std::thread([&] {
    HAB h2 = WinInitialize(0);
    SWP other{};
    other.x = 1;
    other.y = 2;
    other.cx = 5;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(theirs, WM_ADJUSTWINDOWPOS, MPFROMP(&other), nullptr)), 3u);
    EXPECT_EQ(other.cx, 10);
    WinTerminate(h2);
  }).join();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(theirs, WM_ADJUSTWINDOWPOS, nullptr, nullptr)), 0xFFFFu) << "no structure";

  // Refused: data in a post, and a pointer of this process in a message without an entry.
  EXPECT_FALSE(WinPostMsg(theirs, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), nullptr));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_PARAMETER));
  int local = 7;
  EXPECT_EQ(WinSendMsg(theirs, WM_COMMAND, MPFROMP(&local), nullptr), nullptr);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_PARAMETER));
  EXPECT_FALSE(WinPostMsg(theirs, WM_COMMAND, MPFROMSHORT(1), MPFROMP(&local)));
  // A 32-bit value is a value.
  WinSendMsg(theirs, WM_COMMAND, MPFROMSHORT(1), MPFROMLONG(0xFFFFFFFFu));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(theirs, kSeen, nullptr, nullptr)), 1u) << "only the value reached it";

  auto refused = [&](const std::string& call) {
    std::vector<std::string> out;
    for (auto& l : trace(call))
      if (l.has("refused")) out.push_back(l["msg"] + " " + l["ok"] + " " + l["refused"]);
    return out;
  };
  EXPECT_EQ(refused("WinPostMsg"), (std::vector<std::string>{"0x8 0 posted data",
                                                             "0x20 0 a pointer without a data entry"}));
  EXPECT_EQ(refused("WinSendMsg"), (std::vector<std::string>{"0x20 0 a pointer without a data entry"}));
  WinPostMsg(theirs, WM_QUIT, nullptr, nullptr);
  EXPECT_EQ(waitExit(child), 0);
}

}  // namespace
