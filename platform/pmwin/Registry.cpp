// The system-wide window registry: one mapped file under run/ with a robust
// process-shared mutex, and the per-process liveness locks that tell whether
// the process owning a window has ended. The file is mapped whole but only
// the pages of the records a call walks are ever touched.
#include "Registry.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "os2layer.h"

namespace pmwin::reg {

namespace {

constexpr int kSlots = 4096;  // live windows of the whole running system
// Raised whenever the layout below changes: a file of another layout is laid
// out afresh.
constexpr uint32_t kLayoutVersion = 3;

// One window as the file holds it. Handles of the tree are 0 for none.
struct Record {
  uint32_t hwnd;
  uint32_t alive;
  uint32_t pid;
  uint32_t tid;
  uint32_t hmq;
  uint32_t hab;
  uint32_t parent;
  uint32_t owner;
  uint32_t id;
  uint32_t style;
  uint32_t firstChild;  // top of the children's z-order
  uint32_t lastChild;   // bottom
  uint32_t next;        // the sibling below
  uint32_t prev;        // the sibling above
  int32_t x, y, cx, cy;
  uint32_t reserved[6];
  char cls[kClassMax];
};
static_assert(std::is_trivially_copyable_v<Record>);
static_assert(sizeof(Record) == 160, "the record is part of the file's layout");

struct File {
  char magic[16];
  uint32_t version;
  uint32_t recordSize;
  pthread_mutex_t mutex;  // process-shared, robust
  uint32_t nextHandle;
  uint32_t nextQueue;
  uint32_t focus;
  uint32_t active;
  uint32_t desktop;
  uint32_t object;
  uint32_t activations;  // changes of the active window, and requests to activate it again
  uint32_t unused;
  Record rec[kSlots];
  char text[kSlots][kTextMax];  // apart from the records, so walks touch only records
};
static_assert(offsetof(File, rec) % 8 == 0);

constexpr char kMagic[16] = "pmwin registry";

[[noreturn]] void Fatal(const char* what) {
  std::fprintf(stderr, "pmwin: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

uint32_t OwnPid() { return os2layer::ProcessId(); }

// The liveness file: each process holds a write lock on the byte at its pid
// for as long as it lives (open file description locks, released by the
// kernel when the process ends, also when it crashes).
int LiveFd() {
  static const int fd = [] {
    std::string path = os2layer::RunDir() + "/pmwin.live";
    int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f < 0) Fatal("cannot open the liveness file");
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = OwnPid();
    fl.l_len = 1;
    if (::fcntl(f, F_OFD_SETLK, &fl) != 0) Fatal("cannot take the liveness lock");
    return f;
  }();
  return fd;
}

bool ProcessAlive(uint32_t pid) {
  if (pid == 0 || pid == OwnPid()) return true;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = pid;
  fl.l_len = 1;
  if (::fcntl(LiveFd(), F_OFD_GETLK, &fl) != 0) return true;
  return fl.l_type != F_UNLCK;
}

File* MapFile() {
  std::string path = os2layer::RunDir() + "/pmwin.registry";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) Fatal("cannot open the window registry");
  // The first process lays the file out under an exclusive file lock.
  if (::flock(fd, LOCK_EX) != 0) Fatal("cannot lock the window registry");
  struct stat st{};
  if (::fstat(fd, &st) != 0) Fatal("cannot stat the window registry");
  bool fresh = st.st_size != static_cast<off_t>(sizeof(File));
  if (fresh && ::ftruncate(fd, sizeof(File)) != 0) Fatal("cannot size the window registry");
  void* p = ::mmap(nullptr, sizeof(File), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) Fatal("cannot map the window registry");
  auto* f = static_cast<File*>(p);
  if (fresh || std::memcmp(f->magic, kMagic, sizeof kMagic) != 0 || f->version != kLayoutVersion ||
      f->recordSize != sizeof(Record)) {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&f->mutex, &a);
    pthread_mutexattr_destroy(&a);
    f->nextHandle = kFirstHandle;
    f->nextQueue = kFirstQueue;
    f->focus = 0;
    f->active = 0;
    f->activations = 0;
    // The desktop and object windows take the first two handles.
    auto place = [f](const char* cls) {
      uint32_t h = f->nextHandle++;
      Record& w = f->rec[h % kSlots];
      std::memset(&w, 0, sizeof w);
      w.hwnd = h;
      w.alive = 1;
      std::snprintf(w.cls, sizeof w.cls, "%s", cls);
      return h;
    };
    f->desktop = place("#32766");
    f->object = place("#32767");
    f->version = kLayoutVersion;
    f->recordSize = sizeof(Record);
    std::memcpy(f->magic, kMagic, sizeof kMagic);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return f;
}

File& Reg() {
  static File* f = [] {
    LiveFd();
    return MapFile();
  }();
  return *f;
}

// Holds the registry mutex; a holder that died leaves it usable.
class Lock {
 public:
  Lock() {
    int rc = pthread_mutex_lock(&Reg().mutex);
    if (rc == EOWNERDEAD) {
      // Every update under the lock is a few stores; the records stay usable.
      pthread_mutex_consistent(&Reg().mutex);
    } else if (rc != 0) {
      errno = rc;
      Fatal("cannot lock the window registry");
    }
  }
  ~Lock() { pthread_mutex_unlock(&Reg().mutex); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// Remembers the last process asked about, so walking the children of one
// process costs one liveness check at most.
class AliveCache {
 public:
  bool operator()(uint32_t pid) {
    if (pid == 0 || pid == OwnPid()) return true;
    if (pid != last_) {
      last_ = pid;
      alive_ = ProcessAlive(pid);
    }
    return alive_;
  }

 private:
  uint32_t last_ = 0;
  bool alive_ = true;
};

Record* Slot(uint32_t h) {
  if (h < kFirstHandle) return nullptr;
  Record* r = &Reg().rec[h % kSlots];
  return r->hwnd == h && r->alive ? r : nullptr;
}

// ---- The lists (under the lock) ----

void Unlink(Record* r) {
  Record* p = Slot(r->parent);
  Record* prev = Slot(r->prev);
  Record* next = Slot(r->next);
  if (prev)
    prev->next = r->next;
  else if (p && p->firstChild == r->hwnd)
    p->firstChild = r->next;
  if (next)
    next->prev = r->prev;
  else if (p && p->lastChild == r->hwnd)
    p->lastChild = r->prev;
  r->next = r->prev = 0;
}

// Links r under p behind `behind` (HWND_TOP, HWND_BOTTOM or a child of p).
void LinkUnder(Record* r, Record* p, HWND behind) {
  r->parent = p->hwnd;
  Record* above = nullptr;  // r goes right below this one; nullptr: at the top
  if (behind == HWND_BOTTOM) {
    above = Slot(p->lastChild);
  } else if (behind != HWND_TOP) {
    Record* s = Slot(behind);
    if (s && s->parent == p->hwnd && s != r) above = s;
  }
  Record* below = above ? Slot(above->next) : Slot(p->firstChild);
  r->prev = above ? above->hwnd : 0;
  r->next = below ? below->hwnd : 0;
  if (above)
    above->next = r->hwnd;
  else
    p->firstChild = r->hwnd;
  if (below)
    below->prev = r->hwnd;
  else
    p->lastChild = r->hwnd;
}

// The window is dead: out of its parent's list, focus and activation dropped.
void Bury(Record* r) {
  Unlink(r);
  r->alive = 0;
  if (Reg().focus == r->hwnd) Reg().focus = 0;
  if (Reg().active == r->hwnd) Reg().active = 0;
}

// The record of a live window whose process has not ended (a window of an
// ended process is buried on the way), else nullptr.
Record* Live(HWND hwnd, AliveCache& alive) {
  Record* r = Slot(Real(hwnd));
  if (!r) return nullptr;
  if (!alive(r->pid)) {
    Bury(r);
    return nullptr;
  }
  return r;
}

Record* Live(HWND hwnd) {
  AliveCache alive;
  return Live(hwnd, alive);
}

// Calls f(record) for each live child, top first, until f returns false.
template <typename F>
void ForChildren(Record* p, F f) {
  AliveCache alive;
  for (Record* c = Slot(p->firstChild); c;) {
    Record* next = Slot(c->next);
    if (!alive(c->pid))
      Bury(c);
    else if (!f(c))
      return;
    c = next;
  }
}

Window Copy(const Record& r) {
  Window w;
  w.hwnd = r.hwnd;
  w.pid = r.pid;
  w.tid = r.tid;
  w.hmq = r.hmq;
  w.hab = r.hab;
  w.parent = r.parent;
  w.owner = r.owner;
  w.id = r.id;
  w.style = r.style;
  w.x = r.x;
  w.y = r.y;
  w.cx = r.cx;
  w.cy = r.cy;
  std::memcpy(w.cls, r.cls, sizeof w.cls);
  return w;
}

char* TextOf(Record* r) { return Reg().text[r - Reg().rec]; }

}  // namespace

void Open() {
  Reg();
  OwnPid();
}

bool IsOwnPid(uint32_t pid) { return pid == OwnPid(); }

HWND Desktop() { return Reg().desktop; }
HWND ObjectWindow() { return Reg().object; }

HWND Real(HWND hwnd) {
  if (hwnd == HWND_DESKTOP) return Reg().desktop;
  if (hwnd == HWND_OBJECT) return Reg().object;
  return hwnd;
}

bool Create(Window& w, const char* text, HWND behind, ERRORID& error) {
  Lock lock;
  File& g = Reg();
  Record* parent = Live(w.parent);
  Record* owner = w.owner ? Live(w.owner) : nullptr;
  if (!parent || (w.owner && !owner)) {
    error = PMERR_INVALID_HWND;
    return false;
  }
  // A handle's slot is its number modulo the table size; handles whose slot
  // is still taken are skipped, so handles are never reused.
  Record* r = nullptr;
  AliveCache alive;
  for (int tries = 0; tries < kSlots && !r; ++tries) {
    uint32_t h = g.nextHandle++;
    if (g.nextHandle < kFirstHandle) break;  // the handle space is spent
    Record* s = &g.rec[h % kSlots];
    if (s->alive) {
      if (s->pid == 0 || alive(s->pid)) continue;
      Bury(s);  // a window of an ended process gives up its slot
    }
    std::memset(s, 0, sizeof *s);
    s->hwnd = h;
    r = s;
  }
  if (!r) {
    error = PMERR_PARAMETER_OUT_OF_RANGE;
    return false;
  }
  r->pid = w.pid;
  r->tid = w.tid;
  r->hmq = w.hmq;
  r->hab = w.hab;
  r->owner = owner ? owner->hwnd : 0;
  r->id = w.id & 0xFFFF;
  r->style = w.style;
  r->x = w.x;
  r->y = w.y;
  r->cx = w.cx;
  r->cy = w.cy;
  std::snprintf(r->cls, sizeof r->cls, "%s", w.cls);
  std::snprintf(TextOf(r), kTextMax, "%s", text ? text : "");
  r->alive = 1;
  LinkUnder(r, parent, behind);
  w = Copy(*r);
  return true;
}

bool Get(HWND hwnd, Window& out, bool checkProcess) {
  Lock lock;
  Record* r = checkProcess ? Live(hwnd) : Slot(Real(hwnd));
  if (!r) return false;
  out = Copy(*r);
  return true;
}

bool IsLive(HWND hwnd) {
  Lock lock;
  return Live(hwnd) != nullptr;
}

void Kill(HWND hwnd) {
  Lock lock;
  if (Record* r = Slot(hwnd)) Bury(r);
}

bool Restack(HWND hwnd, HWND behind) {
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  Record* p = Slot(r->parent);
  if (!p) return false;
  if (behind != HWND_TOP && behind != HWND_BOTTOM) {
    Record* s = Live(behind);
    if (!s || s->parent != r->parent) return false;
    if (s == r) return true;
  }
  Unlink(r);
  LinkUnder(r, p, behind);
  return true;
}

bool SetPos(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  r->x = x;
  r->y = y;
  r->cx = cx;
  r->cy = cy;
  return true;
}

bool SetStyle(HWND hwnd, ULONG mask, ULONG bits, ULONG* old) {
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  if (old) *old = r->style;
  r->style = (r->style & ~mask) | bits;
  return true;
}

bool SetId(HWND hwnd, ULONG id) {
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  r->id = id & 0xFFFF;
  return true;
}

bool SetOwner(HWND hwnd, HWND owner) {
  Lock lock;
  Record* r = Live(hwnd);
  Record* o = owner ? Live(owner) : nullptr;
  if (!r || (owner && !o)) return false;
  r->owner = o ? o->hwnd : 0;
  return true;
}

bool SetText(HWND hwnd, const char* text) {
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  std::snprintf(TextOf(r), kTextMax, "%s", text ? text : "");
  return true;
}

bool GetText(HWND hwnd, std::string& out) {
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  out = TextOf(r);
  return true;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  Lock lock;
  Record* p = Live(parent);
  if (!p) return out;
  ForChildren(p, [&](Record* c) {
    out.push_back(c->hwnd);
    return true;
  });
  return out;
}

bool ChildWithId(HWND parent, ULONG id, HWND& found) {
  found = 0;
  Lock lock;
  Record* p = Live(parent);
  if (!p) return false;
  id &= 0xFFFF;
  ForChildren(p, [&](Record* c) {
    if (c->id != id) return true;
    found = c->hwnd;
    return false;
  });
  return true;
}

bool Relative(HWND hwnd, LONG cmd, HWND& out, ERRORID& error) {
  out = 0;
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) {
    error = PMERR_INVALID_HWND;
    return false;
  }
  AliveCache alive;
  // Steps along a sibling list, burying windows of ended processes.
  auto step = [&](uint32_t from, bool down) -> HWND {
    for (Record* s = Slot(from); s;) {
      if (alive(s->pid)) return s->hwnd;
      Record* n = Slot(down ? s->next : s->prev);
      Bury(s);
      s = n;
    }
    return 0;
  };
  switch (cmd) {
    case QW_PARENT: out = r->parent; return true;
    case QW_OWNER:
    case QW_FRAMEOWNER: out = r->owner; return true;
    case QW_NEXT: out = step(r->next, true); return true;
    case QW_PREV: out = step(r->prev, false); return true;
    case QW_TOP: out = step(r->firstChild, true); return true;
    case QW_BOTTOM: out = step(r->lastChild, false); return true;
    default: error = PMERR_PARAMETER_OUT_OF_RANGE; return false;
  }
}

std::vector<TreeEntry> Subtree(HWND root) {
  std::vector<TreeEntry> out;
  Lock lock;
  Record* r = Live(root);
  if (!r) return out;
  // Children are listed top first; painting wants them bottom first.
  struct Walker {
    std::vector<TreeEntry>& out;
    void operator()(Record* w, int depth) {
      out.push_back({Copy(*w), depth});
      std::vector<Record*> kids;
      ForChildren(w, [&](Record* c) {
        kids.push_back(c);
        return true;
      });
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*this)(*it, depth + 1);
    }
  };
  Walker{out}(r, 0);
  return out;
}

bool Ancestors(HWND hwnd, std::vector<Window>& out) {
  out.clear();
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  File& g = Reg();
  for (int guard = 0; r && r->hwnd != g.desktop && r->hwnd != g.object && guard < kSlots; ++guard) {
    out.push_back(Copy(*r));
    r = Live(r->parent);
  }
  return true;
}

namespace {

Stacked StackedOf(Record* r) {
  Stacked s{Copy(*r), false};
  if (std::strcmp(s.w.cls, "#2") == 0) {
    ForChildren(r, [&](Record* c) {
      if (c->id == CBID_LIST && (c->style & WS_VISIBLE)) s.listShown = true;
      return !s.listShown;
    });
  }
  return s;
}

// The visible children of p above `stop` (all of them when stop is null),
// top first.
std::vector<Stacked> VisibleChildren(Record* p, Record* stop) {
  std::vector<Stacked> out;
  ForChildren(p, [&](Record* c) {
    if (c == stop) return false;
    if (c->style & WS_VISIBLE) out.push_back(StackedOf(c));
    return true;
  });
  return out;
}

}  // namespace

bool Stack(HWND hwnd, bool withChildren, VisibleStack& out) {
  out = VisibleStack{};
  Lock lock;
  Record* r = Live(hwnd);
  if (!r) return false;
  if (withChildren) out.children = VisibleChildren(r, nullptr);
  File& g = Reg();
  for (int guard = 0; r && r->hwnd != g.desktop && r->hwnd != g.object && guard < kSlots; ++guard) {
    out.chain.push_back(StackedOf(r));
    Record* parent = Live(r->parent);
    if (parent && parent->hwnd != g.desktop && parent->hwnd != g.object)
      out.above.push_back(VisibleChildren(parent, r));
    else
      out.onDesktop = parent && parent->hwnd == g.desktop;
    r = parent;
  }
  return true;
}

namespace {

// The focus and the active window are one window each for the whole
// running system; a window that has gone holds neither.
// With `count`, the count of activations is read with the window.
HWND QuerySystemWindow(uint32_t File::*field, uint32_t* count = nullptr) {
  Lock lock;
  HWND w = Reg().*field;
  if (w && !Live(w)) Reg().*field = w = 0;
  if (count) *count = Reg().activations;
  return w;
}

// `count`: a window that was not set before, or any window with `again`,
// counts as an activation.
bool SetSystemWindow(uint32_t File::*field, HWND hwnd, HWND* old, bool count = false, bool again = false) {
  Lock lock;
  HWND was = Reg().*field;
  if (was && !Live(was)) was = 0;
  if (old) *old = was;
  Record* r = nullptr;
  if (hwnd && !(r = Live(hwnd))) return false;
  Reg().*field = r ? r->hwnd : 0;
  if (count && r && (again || r->hwnd != was)) ++Reg().activations;
  return true;
}

}  // namespace

HWND Focus() { return QuerySystemWindow(&File::focus); }
bool SetFocus(HWND hwnd, HWND* old) { return SetSystemWindow(&File::focus, hwnd, old); }
HWND Active(uint32_t* activations) { return QuerySystemWindow(&File::active, activations); }
bool SetActive(HWND hwnd, HWND* old, bool again) { return SetSystemWindow(&File::active, hwnd, old, true, again); }

HMQ NewQueue() {
  Lock lock;
  return Reg().nextQueue++;
}

}  // namespace pmwin::reg
