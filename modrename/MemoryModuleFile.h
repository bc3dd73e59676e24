// A module file held in memory, for the tests and the fuzz target: behaves
// like a file on Linux (a seek past the end succeeds, the read there comes
// up short), records every write, and can be told to fail one seek or write.
#ifndef MEMORYMODULEFILE_H
#define MEMORYMODULEFILE_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "LABELFIX.h"

class TMemoryModuleFile : public TModuleFile {
 public:
  struct TWrite {
    ULONG pos;
    std::string bytes;
  };

  explicit TMemoryModuleFile(std::string bytes) : bytes_(std::move(bytes)) {}

  const std::string& bytes() const { return bytes_; }
  const std::vector<TWrite>& writes() const { return writes_; }
  bool isOpen() const { return open_; }
  int opens() const { return opens_; }

  bool missing = false;  // Open fails
  int failSeek = -1;     // this seek (counted from 0) fails
  int failWrite = -1;    // this write (counted from 0) fails

  bool Open(PCSZ) override {
    if (missing) return false;
    open_ = true;
    ++opens_;
    pos_ = 0;
    return true;
  }
  bool Seek(ULONG pos) override {
    if (!open_ || seeks_++ == failSeek || pos > 0x7FFFFFFFu) return false;
    pos_ = pos;
    return true;
  }
  bool Read(void* buf, ULONG cb) override {
    if (!open_) return false;
    size_t have = pos_ < bytes_.size() ? std::min<size_t>(cb, bytes_.size() - pos_) : 0;
    if (have) std::memcpy(buf, bytes_.data() + pos_, have);
    pos_ += have;
    return have == cb;
  }
  bool Write(const void* buf, ULONG cb) override {
    if (!open_ || writeCalls_++ == failWrite) return false;
    const char* p = static_cast<const char*>(buf);
    if (bytes_.size() < pos_ + cb) bytes_.resize(pos_ + cb);
    std::memcpy(bytes_.data() + pos_, p, cb);
    writes_.push_back({ULONG(pos_), std::string(p, cb)});
    pos_ += cb;
    return true;
  }
  void Close() override { open_ = false; }

 private:
  std::string bytes_;
  std::vector<TWrite> writes_;
  bool open_ = false;
  int opens_ = 0;
  int seeks_ = 0;
  int writeCalls_ = 0;
  size_t pos_ = 0;
};

#endif
