// Inside the window manager only: the port of a message queue, a shared
// memory file under run/ that any process of the running system maps and
// writes frames into; the queue's own thread reads it.
//
// A port holds two rings: the posted messages (as many as the queue's size)
// and the control frames (sends and answers, which a full queue must never
// refuse). Writers take a robust process-shared lock for the few stores of
// one frame; the reader takes frames without a lock. A futex word wakes the
// reader. The owning thread holds a robust "life" mutex for as long as the
// port lives, so a writer sees at once that the owner has ended, also after a
// crash (the kernel hands such a mutex on with the owner-died mark).
#ifndef QUEUEPORT_H
#define QUEUEPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace pmwin {

// One frame; MPARAM values travel as 64-bit integers. A frame that carries
// bytes (a structure behind a message parameter) is followed in its ring by
// `slots` frames' worth of those bytes.
enum FrameKind : uint16_t { kPost = 1, kSend = 2, kReply = 3 };
struct Frame {
  uint16_t kind;
  uint16_t slots;  // frames of data that follow this one
  uint32_t hwnd;
  uint32_t msg;
  uint32_t replyQueue;  // kSend: the sender's queue; 0 = the sender thread's reply port
  uint64_t mp1;
  uint64_t mp2;
  uint64_t id;  // kSend/kReply: the send's number
  uint32_t pid;
  uint32_t tid;
};
static_assert(sizeof(Frame) == 48, "a frame is one ring slot");

struct PortShared;

class Port {
 public:
  enum class Put { Ok, Full, Gone };

  // A new port at `path`, owned by the calling thread; nullptr on failure.
  // postCapacity 0: a port for answers only.
  static Port* Create(const std::string& path, uint32_t postCapacity);
  // Another thread's port; nullptr when there is none.
  static Port* Open(const std::string& path);
  // The owner's port is closed and removed; another's is only unmapped.
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // Writer side: one attempt, never waits (a busy lock counts as Full).
  // `data` (len bytes) travels behind the frame.
  Put Write(const Frame& f, const void* data = nullptr, size_t len = 0);
  // False once the owner closed the port or ended.
  bool OwnerAlive();

  // Reader side (the owning thread only). A control frame first, then posts.
  // `data` receives the bytes behind the frame (resized).
  bool ReadControl(Frame& f, std::string* data);
  bool ReadPost(Frame& f, std::string* data);
  bool Empty() const;
  // How many posted messages the owner holds outside the port; they count
  // against the queue's size.
  void SetHeld(uint32_t n);
  uint32_t Capacity() const;
  // Sleeps until a frame may have arrived, at most timeoutMs (-1: no limit).
  void Wait(int timeoutMs);

  // The largest number of bytes a frame can carry.
  static size_t MaxData();

 private:
  Port() = default;
  bool Read(bool control, Frame& f, std::string* data);

  PortShared* h_ = nullptr;
  size_t size_ = 0;
  bool owner_ = false;
  std::string path_;
};

}  // namespace pmwin

#endif
