// Windows: handles, the window tree seen from other processes, destruction,
// window words.
#include <signal.h>

#include <set>

#include "MessageSequence.h"

using namespace pmtest;
using msgseq::S;
using os2test::spawnChild;
using os2test::waitExit;

namespace {

// frame (id 42, "Reader") with its client, and an object window owned by the frame
OS2TEST_CHILD(tree) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  // Eight bytes of window words give the client a writable ULONG at offset 0, which the other
  // process later cannot read.
  WinRegisterClass(hab, "ReaderClient", WinDefWindowProc, 0, 8);
  ULONG fl = FCF_TITLEBAR;
  HWND client = 0;
  // The frame gets id 42 and the title "Reader"; the test expects its class to read back as "#1"
  // and the client's id as FID_CLIENT.
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "ReaderClient", "Reader", 0, 0, 42, &client);
  // Its parent is HWND_OBJECT but its owner is the frame, so the test can see parent and owner
  // differ.
  HWND object = WinCreateWindow(HWND_OBJECT, "ReaderClient", "obj", 0, 0, 0, 0, 0, frame, HWND_BOTTOM, 7,
                                nullptr, nullptr);
  WinSetWindowULong(client, 0, 0xCAFE);
  // The order frame, client, object is the order the test unpacks as h[0], h[1], h[2].
  Publish(args.at(0), {frame, client, object});
  // The test ends this loop by posting WM_CLOSE to the frame, and then expects exit status 0.
  RunLoop(hab);
  return 0;
}

// Answering TRUE to WM_CREATE makes WinCreateWindow return 0, as the test below expects.
MRESULT EXPENTRY Refuser(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return MRFROMLONG(TRUE);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Windows : public msgseq::SequenceFixture {
 protected:
  void SetUp() override {
    SequenceFixture::SetUp();
    // Assigning replaces the whole watched set, so Take() shows only creation and destruction.
    msgseq::Watched() = {WM_CREATE, WM_DESTROY};
    // Whether the window that hears a message is still a window.
    msgseq::Describe() = [](HWND hwnd, ULONG, MPARAM, MPARAM) {
      // This is evaluated when the message is heard, so a WM_DESTROY logged as "a window" shows
      // the handle was still valid during its own destruction.
      return std::string(WinIsWindow(0, hwnd) ? "a window" : "gone");
    };
  }
  // The test must register "Rec" first, and the procedure it registers decides whether these
  // windows are recorded.
  HWND make(HWND parent, PCSZ text, ULONG id = 0) {
    return WinCreateWindow(parent, "Rec", text, 0, 0, 0, 0, 0, 0, HWND_TOP, id, nullptr, nullptr);
  }
};

}  // namespace

TEST_F(Windows, TreeQueriesWorkFromAnotherProcess) {
  pid_t child;
  // Spawns the tree child, returns the handles it published, and stores its pid in child.
  auto h = startPublisher("tree", child);
  ASSERT_EQ(h.size(), 3u);
  HWND frame = h[0], client = h[1], object = h[2];

  HWND desktop = WinQueryDesktopWindow(hab, 0);
  EXPECT_GE(desktop, 0x80000000u);
  EXPECT_EQ(WinQueryWindow(frame, QW_PARENT), desktop);
  EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
  EXPECT_EQ(WinQueryWindow(object, QW_PARENT), WinQueryObjectWindow(HWND_DESKTOP));
  EXPECT_EQ(WinQueryWindow(object, QW_OWNER), frame);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  // No child carries id 1, so the lookup answers 0.
  EXPECT_EQ(WinWindowFromID(frame, 1), 0u);
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 42);
  EXPECT_EQ(WinQueryWindowUShort(client, QWS_ID), FID_CLIENT);
  EXPECT_EQ(WinQueryWindowULong(frame, QWL_STYLE) & WS_VISIBLE, WS_VISIBLE);

  char buf[64];
  // The count leaves out the terminator, so "#1" gives 2.
  EXPECT_EQ(WinQueryClassName(frame, sizeof buf, buf), 2);
  EXPECT_STREQ(buf, "#1");
  WinQueryClassName(client, sizeof buf, buf);
  EXPECT_STREQ(buf, "ReaderClient");
  EXPECT_EQ(WinQueryWindowText(frame, sizeof buf, buf), 6);
  EXPECT_STREQ(buf, "Reader");
  // A 4-byte buffer holds three characters and the terminator, so 3 comes back.
  EXPECT_EQ(WinQueryWindowText(frame, 4, buf), 3) << "cut to the buffer";
  EXPECT_STREQ(buf, "Rea");
  EXPECT_TRUE(WinSetWindowText(frame, "Reader - a.hlp"));
  // "Reader - a.hlp" is 14 characters.
  EXPECT_EQ(WinQueryWindowTextLength(frame), 14);
  EXPECT_TRUE(WinSetOwner(object, client));
  EXPECT_EQ(WinQueryWindow(object, QW_OWNER), client);
  EXPECT_TRUE(WinSetOwner(object, 0));
  EXPECT_EQ(WinQueryWindow(object, QW_OWNER), 0u);
  // 0x7fffffff lies below the first handle, 0x80000000, so it can name no window.
  EXPECT_FALSE(WinSetOwner(object, 0x7fffffff)) << "no such owner";
  EXPECT_TRUE(WinSetOwner(object, frame));

  PID pid = 0;
  TID tid = 0;
  ASSERT_TRUE(WinQueryWindowProcess(client, &pid, &tid));
  EXPECT_EQ(pid, static_cast<PID>(child));
  EXPECT_NE(tid, 0u);

  // Window words stay in their process.
  EXPECT_EQ(WinQueryWindowULong(client, 0), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));

  // Handles are unique in the running system, from 0x80000000 on, never reused.
  WinRegisterClass(hab, "Rec", msgseq::Recorder, 0, 0);
  HWND mine = make(HWND_DESKTOP, "mine");
  std::set<HWND> all = {desktop, WinQueryObjectWindow(HWND_DESKTOP), frame, client, object, mine};
  EXPECT_EQ(all.size(), 6u);
  // Of the six distinct handles, the smallest is exactly 0x80000000, where numbering starts.
  EXPECT_EQ(*all.begin(), 0x80000000u);
  EXPECT_GT(mine, object);
  WinDestroyWindow(mine);
  // The new handle is greater than the destroyed one, so mine's handle was not handed out again.
  EXPECT_GT(make(HWND_DESKTOP, "next"), mine);

  EXPECT_FALSE(WinDestroyWindow(frame)) << "only the owning process destroys a window";
  // This ends the child's loop, so waitExit can collect its status.
  WinPostMsg(frame, WM_CLOSE, nullptr, nullptr);
  EXPECT_EQ(waitExit(child), 0);
}

TEST_F(Windows, DestroyingAWindowTakesItsChildrenAlong) {
  WinRegisterClass(hab, "Rec", msgseq::Recorder, 0, 0);
  HWND top = make(HWND_DESKTOP, "top");
  HWND mid = make(top, "mid", 5);
  HWND leaf = make(mid, "leaf");
  HWND sibling = make(HWND_DESKTOP, "sibling");
  EXPECT_EQ(WinWindowFromID(top, 5), mid);
  // Creation is heard in the order the calls were made, and each window is valid while it hears
  // it.
  EXPECT_SEQ(msgseq::Take(), {S(top, WM_CREATE).with("a window"), S(mid, WM_CREATE).with("a window"),
                              S(leaf, WM_CREATE).with("a window"), S(sibling, WM_CREATE).with("a window")});

  ASSERT_TRUE(WinDestroyWindow(top));
  EXPECT_SEQ(msgseq::Take(), {S(top, WM_DESTROY, 0, 0).with("a window"), S(mid, WM_DESTROY, 0, 0).with("a window"),
                              S(leaf, WM_DESTROY, 0, 0).with("a window")})
      << "the parent hears WM_DESTROY first, each while still a window";
  // One call on top kills all three handles, while sibling, a separate top-level window, is
  // untouched.
  for (HWND w : {top, mid, leaf}) EXPECT_FALSE(WinIsWindow(hab, w));
  EXPECT_TRUE(WinIsWindow(hab, sibling));
  EXPECT_FALSE(WinDestroyWindow(top));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));

  // A window whose procedure refuses WM_CREATE is not made.
  WinRegisterClass(hab, "Refuser", Refuser, 0, 0);
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "Refuser", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
  // Unknown class, dead parent, dead owner.
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "Nope", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
  // top is gone, so here it serves as a dead parent, and in the next call as a dead owner.
  EXPECT_EQ(make(top, "orphan"), 0u);
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "Rec", "", 0, 0, 0, 0, 0, top, HWND_TOP, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
}

TEST_F(Windows, WindowWordsHoldWordsAndWholePointers) {
  WinRegisterClass(hab, "Words", WinDefWindowProc, 0, 8);
  HWND w = WinCreateWindow(HWND_OBJECT, "Words", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
  int object = 0;
  ASSERT_TRUE(WinSetWindowPtr(w, QWL_USER, &object));
  ASSERT_TRUE(WinSetWindowULong(w, 4, 0x12345678));
  // QWL_USER and offset 4 are separate words, so the pointer survives the write at 4.
  EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &object) << "a host pointer survives beside its 32-bit word";
  EXPECT_EQ(WinQueryWindowULong(w, 4), 0x12345678u);
  // The value is stored little-endian: 0x12345678 at offset 4 puts 0x1234 at offset 6.
  EXPECT_EQ(WinQueryWindowUShort(w, 6), 0x1234);

  ASSERT_TRUE(WinSetWindowUShort(w, 2, 0xBEEF));
  EXPECT_NE(WinQueryWindowPtr(w, QWL_USER), &object) << "writing over the word forgets the pointer";
  // 0xBEEF written at offset 2 becomes the high half of the ULONG at 0.
  EXPECT_EQ(WinQueryWindowULong(w, 0) >> 16, 0xBEEFu);

  // A ULONG at offset 8 would need bytes 8 to 11, beyond the 8 registered.
  EXPECT_FALSE(WinSetWindowULong(w, 8, 1)) << "past cbWindowData";
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_PARAMETER_OUT_OF_RANGE));
  // Bytes 6 to 9 also run past the end, so the read yields 0.
  EXPECT_EQ(WinQueryWindowULong(w, 6), 0u);

  // QWS_ID can be rewritten even though the window was made with id 1.
  ASSERT_TRUE(WinSetWindowUShort(w, QWS_ID, 77));
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 77);
  // The window was made on this thread, so its queue is the fixture's hmq.
  EXPECT_EQ(WinQueryWindowULong(w, QWL_HMQ), hmq);
  EXPECT_EQ(WinQueryAnchorBlock(w), hab);
}

namespace {

OS2TEST_CHILD(siblingMaker) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "Sib", WinDefWindowProc, 0, 0);
  // The parent handle arrives as the decimal text that std::to_string made in the test.
  HWND parent = std::stoul(args.at(1));
  // HWND_TOP puts this other process's window above all of the test's children.
  HWND w = WinCreateWindow(parent, "Sib", "theirs", 0, 0, 0, 0, 0, 0, HWND_TOP, 9, nullptr, nullptr);
  Publish(args.at(0), {w});
  RunLoop(hab);
  return 0;
}

}  // namespace

TEST_F(Windows, ChildrenAreKeptInZOrderAndAWindowOfAnEndedProcessDropsOut) {
  WinRegisterClass(hab, "Rec", WinDefWindowProc, 0, 0);
  HWND parent = make(HWND_OBJECT, "parent");
  auto child = [&](HWND behind, ULONG id) {
    return WinCreateWindow(parent, "Rec", "", 0, 0, 0, 0, 0, 0, behind, id, nullptr, nullptr);
  };
  HWND a = child(HWND_TOP, 1);     // a
  HWND b = child(HWND_TOP, 2);     // b a
  HWND c = child(HWND_BOTTOM, 3);  // b a c
  HWND d = child(b, 4);            // b d a c
  auto order = [&] {
    std::vector<HWND> down;
    // The first walk goes down from QW_TOP by QW_NEXT. The second goes up from QW_BOTTOM by
    // QW_PREV and inserts at the front, so both lists read top to bottom.
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) down.push_back(h);
    std::vector<HWND> up;
    for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV)) up.insert(up.begin(), h);
    EXPECT_EQ(down, up) << "both directions agree";
    return down;
  };
  EXPECT_EQ(order(), (std::vector<HWND>{b, d, a, c}));
  EXPECT_EQ(WinQueryWindow(a, QW_TOP), 0u) << "no children";

  ASSERT_TRUE(WinDestroyWindow(d));
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  EXPECT_EQ(WinWindowFromID(parent, 4), 0u);
  EXPECT_EQ(WinWindowFromID(parent, 3), c);

  // Another process's child among ours: it leaves the list when its process ends.
  pid_t pid = os2test::spawnChild("siblingMaker", {file("sib"), std::to_string(parent)});
  auto theirs = AwaitPublished(file("sib"));
  ASSERT_EQ(theirs.size(), 1u);
  HWND other = static_cast<HWND>(theirs[0]);
  EXPECT_EQ(order(), (std::vector<HWND>{other, b, a, c}));
  EXPECT_EQ(WinWindowFromID(parent, 9), other);
  ::kill(pid, SIGKILL);
  waitExit(pid);
  EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
  EXPECT_EQ(WinWindowFromID(parent, 9), 0u);
  // 99 is no QW_ code, so 0 comes back with PMERR_PARAMETER_OUT_OF_RANGE.
  EXPECT_EQ(WinQueryWindow(parent, 99), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_PARAMETER_OUT_OF_RANGE));
}
