// The viewer protocol, declared once for the help bridge, the launcher and
// the viewer: the messages with what each carries, the text block some of
// them point at, the names and sizes of the shared blocks they use, and the
// record of the global file list with its walk. The second parameter of a
// viewer message is always 0.
#ifndef VIEWERMESSAGES_H
#define VIEWERMESSAGES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "os2bytes.h"
#include "pmwin.h"

#define VM_VIEWER_READY (WM_USER + 300)
#define VM_HELP_CONTENTS (WM_USER + 301)
#define VM_HELP_INDEX (WM_USER + 302)
#define VM_DISPLAY_PANEL (WM_USER + 303)
#define VM_FORGET_VIEWER (WM_USER + 305)
#define VM_DISPLAY_PANEL_NAME (WM_USER + 306)
#define VM_SEARCH (WM_USER + 307)
#define VM_GLOBAL_SEARCH (WM_USER + 308)
#define VM_SHOW_USAGE (WM_USER + 309)
#define VM_SET_HELP_FILES (WM_USER + 310)
#define VM_SET_TITLE (WM_USER + 311)

/* Shared text heap: the text blocks of the messages that carry one; the
 * receiver frees them. */
#define SHARED_TEXT_HEAP_NAME "PELLORA"
#define SHARED_TEXT_HEAP_SIZE 16000
#define SHARED_TEXT_HEAP_RESERVE 256

/* Global file list, written by the viewer, read under its mutex. */
#define GLOBAL_FILELIST_NAME "PELLORA_GLOBAL_FILELIST"
#define GLOBAL_FILELIST_SIZE 64000
#define GLOBAL_FILELIST_RESERVE 4
#define GLOBAL_FILELIST_MUTEX "PELLORA_FILELIST"

// What the first parameter of a viewer message is.
enum class ViewerPayload {
  None,         // 0
  Window,       // the viewer's window
  PanelNumber,  // a panel number
  TextBlock,    // the text of a text block in the shared text heap
};

// Who receives a viewer message.
enum class ViewerReceiver { Viewer, HelpWindow };

struct ViewerMessage {
  ULONG msg;
  ViewerReceiver to;
  ViewerPayload mp1;
};

inline constexpr ViewerMessage kViewerMessages[] = {
    {VM_VIEWER_READY, ViewerReceiver::HelpWindow, ViewerPayload::Window},
    {VM_FORGET_VIEWER, ViewerReceiver::HelpWindow, ViewerPayload::None},
    {VM_HELP_CONTENTS, ViewerReceiver::Viewer, ViewerPayload::None},
    {VM_HELP_INDEX, ViewerReceiver::Viewer, ViewerPayload::None},
    {VM_DISPLAY_PANEL, ViewerReceiver::Viewer, ViewerPayload::PanelNumber},
    {VM_DISPLAY_PANEL_NAME, ViewerReceiver::Viewer, ViewerPayload::TextBlock},
    {VM_SEARCH, ViewerReceiver::Viewer, ViewerPayload::TextBlock},
    {VM_GLOBAL_SEARCH, ViewerReceiver::Viewer, ViewerPayload::TextBlock},
    {VM_SHOW_USAGE, ViewerReceiver::Viewer, ViewerPayload::None},
    {VM_SET_HELP_FILES, ViewerReceiver::Viewer, ViewerPayload::TextBlock},  // a "+"-joined list
    {VM_SET_TITLE, ViewerReceiver::Viewer, ViewerPayload::TextBlock},
};

// The entry of a viewer message; nullptr for any other message.
constexpr const ViewerMessage* FindViewerMessage(ULONG msg) {
  for (const ViewerMessage& m : kViewerMessages)
    if (m.msg == msg) return &m;
  return nullptr;
}

// Whether the first parameter of msg is a text block (which its receiver
// frees, or its sender when the post fails).
constexpr bool CarriesTextBlock(ULONG msg) {
  const ViewerMessage* m = FindViewerMessage(msg);
  return m && m->mp1 == ViewerPayload::TextBlock;
}

// A text block of the shared text heap: a 32-bit length word (the text's
// length + 1), then the text and its NUL. A message carries the address of
// the text; the allocation starts at the length word and is length word + 4
// bytes long.
struct TextBlock {
  static constexpr ULONG kLengthWordSize = 4;

  // Why a text address names no block of the heap.
  enum class Fault {
    None,
    Outside,    // the length word is not inside the heap
    BadLength,  // 0 (no room for the NUL), or the text would reach past the heap
  };

  Fault fault = Fault::Outside;
  void* allocation = nullptr;
  ULONG allocationSize = 0;
  ULONG lengthWord = 0;
  std::string_view text;  // up to its NUL, never past the length word

  bool Valid() const { return fault == Fault::None; }

  // Bytes to allocate for a block with this length word; 0 when they do not
  // fit in 32 bits.
  static constexpr ULONG AllocationFor(ULONG lengthWord) {
    return lengthWord > UINT32_MAX - kLengthWordSize ? 0 : lengthWord + kLengthWordSize;
  }

  // Writes the length word at the start of an allocation of
  // AllocationFor(lengthWord) bytes; returns the address of its text.
  static char* Start(void* allocation, ULONG lengthWord) {
    os2bytes::ByteWriter(allocation, kLengthWordSize).U32(lengthWord);
    return static_cast<char*>(allocation) + kLengthWordSize;
  }

  // Copies s and its NUL to the text of a block with this length word;
  // false (nothing written) when they do not fit.
  static bool PutText(char* text, ULONG lengthWord, std::string_view s) {
    os2bytes::ByteWriter w(text, lengthWord);
    if (s.size() >= lengthWord) return false;
    w.Write(s);
    return w.U8(0);
  }

  // The block whose text is at `text`, read only when its length word and
  // all of its text lie inside the heap [heapStart, heapEnd).
  static TextBlock Find(const void* heapStart, const void* heapEnd, const void* text) {
    TextBlock block;
    const uintptr_t start = reinterpret_cast<uintptr_t>(heapStart);
    const uintptr_t end = reinterpret_cast<uintptr_t>(heapEnd);
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    if (end < start || at < start || at - start < kLengthWordSize || at > end) return block;
    os2bytes::Cursor c(os2bytes::ByteReader(heapStart, end - start), at - start - kLengthWordSize);
    const ULONG length = c.U32();
    const char* chars = reinterpret_cast<const char*>(c.Take(length));
    if (length == 0 || !chars) {
      block.fault = Fault::BadLength;
      return block;
    }
    block.fault = Fault::None;
    block.allocation = reinterpret_cast<void*>(at - kLengthWordSize);
    block.allocationSize = length + kLengthWordSize;
    block.lengthWord = length;
    block.text = std::string_view(chars, strnlen(chars, length));
    return block;
  }
};

// One entry of the global file list, written by a viewer inside the list's
// heap. Addresses are 32-bit: the block is mapped below 4 GiB at the same
// address in every process.
struct TFilelistEntry {
  uint32_t Next;       // address of the next entry, 0 at the end
  uint32_t Window;     // the viewer window that shows the file
  char FilePath[256];  // full path, NUL-terminated
};
static_assert(sizeof(TFilelistEntry) == 264);
static_assert(offsetof(TFilelistEntry, Next) == 0);
static_assert(offsetof(TFilelistEntry, Window) == 4);
static_assert(offsetof(TFilelistEntry, FilePath) == 8);

// The global file list as the bytes of its block: the head word at 0, the
// entries in the heap. Its words are read and written at offsets into the
// block; the links were written by other processes, so none is trusted: an
// entry is read only when it lies wholly inside the heap.
class FilelistBlock {
 public:
  static constexpr size_t kNoEntry = ~size_t{0};
  static constexpr size_t kHead = 0;  // the link to the first entry
  static constexpr uint32_t kEntrySize = sizeof(TFilelistEntry);

  FilelistBlock(void* block, size_t size, const void* heap)
      : bytes_(block, size),
        mem_(block),
        base_(reinterpret_cast<uintptr_t>(block)),
        heapStart_(reinterpret_cast<uintptr_t>(heap) - base_) {}

  uint32_t Word(size_t offset) const {
    uint32_t v = 0;
    bytes_.U32(offset, v);
    return v;
  }
  void SetWord(size_t offset, uint32_t v) const { os2bytes::ByteWriter(mem_, bytes_.size(), offset).U32(v); }

  // The offset of the entry at a 32-bit address written by some process, or
  // kNoEntry when it does not lie wholly inside the heap.
  size_t EntryAt(uint32_t address) const {
    const uintptr_t a = address;
    if (a < base_ + heapStart_ || !bytes_.Has(a - base_, kEntrySize)) return kNoEntry;
    return a - base_;
  }
  uint32_t AddressOf(size_t offset) const { return static_cast<uint32_t>(base_ + offset); }
  // The link word inside an entry (its Next).
  static size_t NextOf(size_t entry) { return entry + offsetof(TFilelistEntry, Next); }
  HWND WindowOf(size_t entry) const { return Word(entry + offsetof(TFilelistEntry, Window)); }
  // The entry's path up to its NUL; false for a path without its NUL inside
  // the field (damaged: it matches nothing).
  bool PathOf(size_t entry, std::string_view& path) const {
    os2bytes::Cursor fields(bytes_, entry + offsetof(TFilelistEntry, FilePath));
    const std::string_view field = fields.Chars(sizeof(TFilelistEntry::FilePath));
    const size_t length = field.find('\0');
    if (!fields || length == std::string_view::npos) return false;
    path = field.substr(0, length);
    return true;
  }

  // What a visit of the walk says.
  enum class Step { Next, Unlinked, Stop };

  // Walks the list with the offset of the link to each entry (the head word
  // or the previous entry's Next): visit(link, entry) returns Unlinked when
  // it took the entry out of the list (the walk goes on from the same link),
  // Stop to end the walk. The walk ends at 0 and after as many entries as
  // the heap can hold (a list with a loop). Returns the offset of a link
  // whose address lies outside the heap (the walk ends there), or kNoEntry.
  template <typename F>
  size_t Walk(F visit) const {
    size_t link = kHead;
    const size_t maxEntries = (bytes_.size() - heapStart_) / kEntrySize;
    for (size_t n = 0; n < maxEntries && Word(link) != 0; ++n) {
      const size_t entry = EntryAt(Word(link));
      if (entry == kNoEntry) return link;
      const Step step = visit(link, entry);
      if (step == Step::Stop) break;
      if (step == Step::Next) link = NextOf(entry);
    }
    return kNoEntry;
  }

  void* Block() const { return mem_; }
  size_t Size() const { return bytes_.size(); }

 private:
  os2bytes::ByteReader bytes_;
  void* mem_;
  uintptr_t base_;
  size_t heapStart_;
};

#endif
