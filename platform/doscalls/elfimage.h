// ElfImage: the bounds-checked reader of a Linux shared object, run on every
// module before the host's dynamic loader sees it. The loader trusts what
// it reads (header, program headers, dynamic section, the strings and
// version records the dynamic section points at) and dies on a damaged
// file; this reader proves each of those inside the file and its tables
// first, and says in words what is not.
#ifndef OS2_DOSCALLS_ELFIMAGE_H
#define OS2_DOSCALLS_ELFIMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace os2layer {

// The bytes of an image: a file, or memory for the fuzzer.
class ElfBytes {
 public:
  virtual ~ElfBytes() = default;
  virtual uint64_t Size() const = 0;
  // Exactly count bytes from offset; false when they do not all exist.
  virtual bool Read(uint64_t offset, size_t count, void* out) const = 0;
};

class ElfMemory : public ElfBytes {
 public:
  ElfMemory(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, size_t count, void* out) const override;

 private:
  const unsigned char* data_;
  size_t size_;
};

// What the loader takes from a sound object.
struct ElfObject {
  std::string soname;                // DT_SONAME, "" without one
  std::string interpreter;           // PT_INTERP, "" without one
  std::vector<std::string> needed;   // DT_NEEDED in order
  std::string rpath, runpath;        // DT_RPATH, DT_RUNPATH
  bool hasRpath = false, hasRunpath = false;
};

// "" when the image is a shared object or program of this host's class and
// processor that the loader can read without leaving the file or its
// tables; else why not. object is filled as far as it was read.
std::string ReadElfImage(const ElfBytes& bytes, ElfObject& object);
std::string ReadElfFile(const std::string& path, ElfObject& object);

}  // namespace os2layer

#endif
