// ElfImage: what the dynamic loader reads of an object, proven inside the
// file before the loader reads it.
#include "elfimage.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "os2bytes.h"

namespace os2layer {

// The bound is written as count > size_ - offset so offset + count cannot wrap: with size_ 100,
// offset 90 and count 20, 20 > 10 fails; a zero count at the end succeeds without copying.
bool ElfMemory::Read(uint64_t offset, size_t count, void* out) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (count) std::memcpy(out, data_ + offset, count);
  return true;
}

namespace {

#if defined(__x86_64__)
// Only objects for the processor this code is built for are accepted.
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "the processor of this host is not known here"
#endif

// Far above any real object (a large system library has some 30 program
// headers, 60 dynamic entries, a few hundred version records): each is a
// bound on the work, not on what ordinary objects hold.
constexpr size_t kMaxProgramHeaders = 4096;
constexpr size_t kMaxDynamicEntries = 65536;
constexpr size_t kMaxVersionRecords = 65536;

class FileBytes : public ElfBytes {
 public:
  // size_ stays 0 when fstat fails or the descriptor is no regular file, so every read of one byte
  // or more fails.
  explicit FileBytes(int fd) : fd_(fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
  }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, size_t count, void* out) const override {
    if (offset > size_ || count > size_ - offset) return false;
    auto* p = static_cast<unsigned char*>(out);
    // pread may return fewer bytes than asked, so it is repeated; an error or an unexpected end of
    // file fails the whole read.
    while (count > 0) {
      ssize_t n = ::pread(fd_, p, count, static_cast<off_t>(offset));
      if (n <= 0) return false;
      p += n, offset += static_cast<uint64_t>(n), count -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_ = 0;
};

struct Segment {
  uint64_t offset, vaddr, filesz, memsz;
};

// Checks an object in stages, each returning "" or the reason it fails; the ElfObject is filled
// along the way, so a failed read may leave parts of it set.
class Reader {
 public:
  Reader(const ElfBytes& bytes, ElfObject& object) : bytes_(bytes), object_(object) {}

  std::string Run() {
    // The order is required: Header sets phoff_ and phnum_, ProgramHeaders fills loads_ and
    // dynamic_, and Dynamic reads through them. An object without a dynamic segment stops after
    // the program headers.
    if (std::string why = Header(); !why.empty()) return why;
    if (std::string why = ProgramHeaders(); !why.empty()) return why;
    if (dynamic_) {
      if (std::string why = Dynamic(); !why.empty()) return why;
    }
    return "";
  }

 private:
  bool Fetch(uint64_t offset, size_t count, std::vector<unsigned char>& out) {
    // Checking against the file size before resizing means a count taken from the file never
    // allocates more than the file holds.
    if (offset > bytes_.Size() || count > bytes_.Size() - offset) return false;
    out.resize(count);
    return bytes_.Read(offset, count, out.data());
  }

  std::string Header() {
    std::vector<unsigned char> b;
    // 64 bytes is the size of an Elf64 header; a shorter file fails here, so the header reads
    // below cannot run short.
    if (!Fetch(0, 64, b) || !os2bytes::ByteReader(b.data(), b.size()).Matches(0, "\x7f" "ELF"))
      return "not an ELF object";
    const os2bytes::ByteReader h(b.data(), b.size());
    uint8_t cls = 0, order = 0, version = 0;
    uint16_t type = 0, machine = 0, phentsize = 0;
    h.U8(EI_CLASS, cls), h.U8(EI_DATA, order), h.U8(EI_VERSION, version);
    if (cls != ELFCLASS64) return cls == ELFCLASS32 ? "a 32-bit object: this host runs 64-bit ones" : "an ELF object of no known class";
    if (order != ELFDATA2LSB) return "a big-endian object";
    if (version != EV_CURRENT) return "an ELF object of no known version";
    // Offsets follow Elf64_Ehdr: type at 16, machine at 18, program header offset at 32, entry
    // size at 54, entry count at 56.
    h.U16(16, type), h.U16(18, machine), h.U64(32, phoff_), h.U16(54, phentsize), h.U16(56, phnum_);
    if (type != ET_DYN && type != ET_EXEC) return "neither a shared object nor a program";
    if (machine != kMachine) return "an object for another processor";
    if (phentsize != sizeof(Elf64_Phdr)) return "program headers of a foreign size";
    if (phnum_ == 0 || phnum_ > kMaxProgramHeaders) return "no program headers, or more than the loader takes";
    return "";
  }

  std::string ProgramHeaders() {
    std::vector<unsigned char> b;
    // phnum_ is at most 4096, so this asks for at most 4096 × 56 bytes.
    if (!Fetch(phoff_, size_t{phnum_} * sizeof(Elf64_Phdr), b)) return "program headers outside the file";
    const os2bytes::ByteReader ph(b.data(), b.size());
    std::optional<Segment> interp;
    for (size_t i = 0; i < phnum_; ++i) {
      size_t at = i * sizeof(Elf64_Phdr);
      uint32_t type = 0;
      Segment s{};
      uint64_t align = 0;
      ph.U32(at, type), ph.U64(at + 8, s.offset), ph.U64(at + 16, s.vaddr), ph.U64(at + 32, s.filesz),
          ph.U64(at + 40, s.memsz), ph.U64(at + 48, align);
      bool inFile = s.offset <= bytes_.Size() && s.filesz <= bytes_.Size() - s.offset;
      if (type == PT_LOAD) {
        if (!inFile) return "a loadable segment outside the file";
        if (s.filesz > s.memsz || s.vaddr + s.memsz < s.vaddr) return "a loadable segment of impossible size";
        // Alignment must be a power of two with address and offset agreeing modulo it: align
        // 0x1000, vaddr 0x401000 and offset 0x1000 pass, as 0x400000 divides evenly.
        if (align > 1 && ((align & (align - 1)) != 0 || (s.vaddr - s.offset) % align != 0))
          return "a loadable segment out of alignment";
        // Each loadable segment must start at or after the end of the previous one in memory, so
        // loads_ stays ascending and non-overlapping.
        if (!loads_.empty() && s.vaddr < loads_.back().vaddr + loads_.back().memsz)
          return "loadable segments out of order";
        loads_.push_back(s);
      } else if (type == PT_DYNAMIC) {
        if (!inFile) return "the dynamic section outside the file";
        if (dynamic_) return "two dynamic sections";
        dynamic_ = s;
      } else if (type == PT_INTERP) {
        if (!inFile || s.filesz == 0 || s.filesz > 4096) return "the interpreter's name outside the file";
        interp = s;
      }
    }
    if (loads_.empty()) return "no loadable segment";
    if (interp) {
      std::vector<unsigned char> name;
      // filesz is at least 1, so back() exists; assign stops at the first NUL, keeping the name up
      // to it.
      if (!Fetch(interp->offset, interp->filesz, name) || name.back() != 0)
        return "the interpreter's name is not ended";
      object_.interpreter.assign(reinterpret_cast<const char*>(name.data()));
    }
    return "";
  }

  // Where in the file the loaded bytes at address [addr, addr + count) lie:
  // inside one segment's file part, which is all the loader maps from it.
  std::optional<uint64_t> FileOffset(uint64_t addr, uint64_t count) const {
    // Only file bytes count, since memory past filesz is zero-filled. Example: offset 0x1000,
    // vaddr 0x401000, filesz 0x200; addr 0x401100 with count 0x80 maps to 0x1100, but count 0x200
    // fails, as only 0x100 remain.
    for (const Segment& s : loads_)
      if (addr >= s.vaddr && addr - s.vaddr <= s.filesz && count <= s.filesz - (addr - s.vaddr))
        return s.offset + (addr - s.vaddr);
    return std::nullopt;
  }

  // Unlike FileOffset, this accepts the zero-filled part up to memsz, for tables the loader only
  // needs in memory.
  bool Mapped(uint64_t addr, uint64_t count) const {
    for (const Segment& s : loads_)
      if (addr >= s.vaddr && addr - s.vaddr <= s.memsz && count <= s.memsz - (addr - s.vaddr)) return true;
    return false;
  }

  // The string at offset in the string table, whole inside it.
  bool String(uint64_t offset, std::string& out) {
    // Reads in 4096-byte pieces until a NUL; a string running to the table's end without one
    // fails. With strsz_ 10 and offset 8, the bytes "ab" alone fail; while strsz_ is 0 every
    // offset fails.
    out.clear();
    if (offset >= strsz_) return false;
    constexpr size_t kChunk = 4096;
    std::vector<unsigned char> b;
    for (uint64_t at = offset; at < strsz_;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, strsz_ - at));
      if (!Fetch(strOffset_ + at, n, b)) return false;
      const void* end = std::memchr(b.data(), 0, n);
      size_t take = end ? static_cast<size_t>(static_cast<const unsigned char*>(end) - b.data()) : n;
      out.append(reinterpret_cast<const char*>(b.data()), take);
      if (end) return true;
      at += n;
    }
    return false;
  }

  std::string Dynamic() {
    // The loader reads it where it is loaded, not at its own file offset.
    auto at = FileOffset(dynamic_->vaddr, dynamic_->filesz);
    if (!at) return "the dynamic section outside the loaded segments";
    // Each Elf64_Dyn entry is 16 bytes; entries past the cap are never read, so a section whose
    // DT_NULL lies beyond it is rejected.
    size_t count = static_cast<size_t>(std::min<uint64_t>(dynamic_->filesz / 16, kMaxDynamicEntries));
    std::vector<unsigned char> b;
    if (!Fetch(*at, count * 16, b)) return "the dynamic section outside the file";
    const os2bytes::ByteReader dyn(b.data(), b.size());
    // The loader keeps the last entry of each kind, and every DT_NEEDED.
    std::map<uint64_t, uint64_t> last;
    std::vector<std::pair<uint64_t, uint64_t>> strings;  // (tag, offset)
    bool ended = false;
    for (size_t i = 0; i < count && !ended; ++i) {
      uint64_t tag = 0, value = 0;
      dyn.U64(i * 16, tag), dyn.U64(i * 16 + 8, value);
      switch (tag) {
        case DT_NULL: ended = true; break;
        case DT_NEEDED: case DT_SONAME: case DT_RPATH: case DT_RUNPATH: case DT_AUXILIARY: case DT_FILTER:
          // DT_AUXILIARY and DT_FILTER names are checked below but stored nowhere in the object.
          strings.emplace_back(tag, value);
          [[fallthrough]];
        default: last[tag] = value;
      }
    }
    if (!ended) return "the dynamic section has no end entry";
    auto has = [&](uint64_t tag) { return last.count(tag) != 0; };
    // A string table is required only when some entry names a string or version records exist.
    if (!strings.empty() || has(DT_VERNEED) || has(DT_VERDEF)) {
      if (!has(DT_STRTAB) || !has(DT_STRSZ)) return "names without a string table";
      strsz_ = last[DT_STRSZ];
      auto at = FileOffset(last[DT_STRTAB], strsz_);
      if (!at) return "the string table outside the loaded segments";
      strOffset_ = *at;
    }
    // Tables the loader reads through their addresses while it binds.
    const std::pair<uint64_t, uint64_t> tables[] = {
        {DT_SYMTAB, 0}, {DT_HASH, 0}, {DT_GNU_HASH, 0}, {DT_VERSYM, 0}, {DT_INIT, 0}, {DT_FINI, 0},
        {DT_RELA, DT_RELASZ}, {DT_REL, DT_RELSZ}, {DT_JMPREL, DT_PLTRELSZ}, {DT_RELR, DT_RELRSZ},
        {DT_INIT_ARRAY, DT_INIT_ARRAYSZ}, {DT_FINI_ARRAY, DT_FINI_ARRAYSZ},
        {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ}};
    // Each address tag is paired with its size tag, 0 for none; without a size one byte must be
    // mapped. Example: DT_RELA 0x5000 with DT_RELASZ 0x300 needs [0x5000, 0x5300) mapped.
    for (const auto& [where, size] : tables)
      if (has(where) && !Mapped(last[where], size && has(size) ? last[size] : 1))
        return "a table of the dynamic section outside the loaded segments";
    for (const auto& [tag, offset] : strings) {
      std::string text;
      if (!String(offset, text)) return "a name outside the string table";
      switch (tag) {
        case DT_NEEDED: object_.needed.push_back(text); break;
        case DT_SONAME: object_.soname = text; break;
        case DT_RPATH: object_.rpath = text, object_.hasRpath = true; break;
        case DT_RUNPATH: object_.runpath = text, object_.hasRunpath = true; break;
      }
    }
    if (has(DT_VERNEED)) {
      if (std::string why = Versions(last[DT_VERNEED], true); !why.empty()) return why;
    }
    if (has(DT_VERDEF)) return Versions(last[DT_VERDEF], false);
    return "";
  }

  // The chain of version records and every name in it (needed:
  // Elf64_Verneed, each with its chain of Elf64_Vernaux; defined:
  // Elf64_Verdef with Elf64_Verdaux). The loader follows each next link
  // until one is 0, whatever the counts say.
  std::string Versions(uint64_t addr, bool needed) {
    // Every link is relative to the record holding it; records and auxiliary records share one
    // count, so more than 65536 in all fails. Names are read only to prove each lies whole in the
    // string table; the text is discarded.
    const std::string what = needed ? "the needed versions" : "the defined versions";
    const size_t size = needed ? sizeof(Elf64_Verneed) : sizeof(Elf64_Verdef);
    const size_t auxSize = needed ? sizeof(Elf64_Vernaux) : sizeof(Elf64_Verdaux);
    size_t seen = 0;
    std::vector<unsigned char> b;
    std::string text;
    for (;;) {
      auto at = FileOffset(addr, size);
      if (++seen > kMaxVersionRecords || !at || !Fetch(*at, size, b)) return what + " outside the loaded segments";
      const os2bytes::ByteReader r(b.data(), b.size());
      uint32_t file = 0, aux = 0, next = 0;
      if (needed) {
        // Verneed holds the file name at 4, the first auxiliary offset at 8 and the next link at
        // 12; Verdef holds the last two at 12 and 16 and names no file.
        r.U32(4, file), r.U32(8, aux), r.U32(12, next);
        if (!String(file, text)) return what + " name a file outside the string table";
      } else {
        r.U32(12, aux), r.U32(16, next);
      }
      for (uint64_t auxAddr = addr + aux;;) {
        auto auxAt = FileOffset(auxAddr, auxSize);
        if (++seen > kMaxVersionRecords || !auxAt || !Fetch(*auxAt, auxSize, b))
          return what + " outside the loaded segments";
        const os2bytes::ByteReader a(b.data(), b.size());
        uint32_t name = 0, auxNext = 0;
        // Vernaux has its name at 8 and its link at 12; Verdaux has them at 0 and 4.
        a.U32(needed ? 8 : 0, name), a.U32(needed ? 12 : 4, auxNext);
        if (!String(name, text)) return what + " name a version outside the string table";
        if (auxNext == 0) break;
        auxAddr += auxNext;
      }
      if (next == 0) return "";
      addr += next;
    }
  }

  // References: a Reader must not outlive the bytes or the object it was given.
  const ElfBytes& bytes_;
  ElfObject& object_;
  uint64_t phoff_ = 0;
  uint16_t phnum_ = 0;
  std::vector<Segment> loads_;
  std::optional<Segment> dynamic_;
  uint64_t strOffset_ = 0, strsz_ = 0;
};

}  // namespace

std::string ReadElfImage(const ElfBytes& bytes, ElfObject& object) {
  // Cleared first so nothing from an earlier read survives, whatever the outcome.
  object = ElfObject{};
  return Reader(bytes, object).Run();
}

std::string ReadElfFile(const std::string& path, ElfObject& object) {
  object = ElfObject{};
  // O_CLOEXEC keeps the descriptor from passing to programs started while it is open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  // The FileBytes temporary lives until the read returns, and the descriptor is closed after it.
  std::string why = ReadElfImage(FileBytes(fd), object);
  ::close(fd);
  return why;
}

}  // namespace os2layer
