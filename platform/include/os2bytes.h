/* The one way the system reads and writes its byte formats (little-endian
 * whatever the host): executable headers, help tables, picture files, form
 * resources and their blocks, the argument bytes of 16-bit entry points and
 * the words of shared blocks.
 *
 * ByteReader reads fields at offsets: every read says whether the bytes it
 * wanted lie wholly inside the buffer (no offset or length can wrap round),
 * and none ever reads past it; a failed read leaves its output as it was,
 * so a caller that wants "0 when missing" starts from 0.
 *
 * Cursor reads a format in order over a ByteReader and keeps its first
 * error: the offset of the read that failed, the bytes it wanted and the
 * bytes there were. Every read after it fails too, so a decoder reads a
 * whole record and checks once.
 *
 * ByteWriter is their counterpart: it appends to its own bytes, or writes
 * into a fixed area and keeps its first error as a cursor does. */
#ifndef OS2BYTES_H
#define OS2BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace os2bytes {

class ByteReader {
 public:
  constexpr ByteReader() = default;
  /* The size bytes at data; a null pointer reads as no bytes at all. */
  ByteReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  /* Whether count bytes from offset lie inside, for any offset and count. */
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

  /* Little-endian unsigned fields of 1, 2, 4 and 8 bytes, into any unsigned
   * type that holds them. */
  template <typename T>
  bool U8(size_t offset, T& value) const { return Read<1>(offset, value); }
  template <typename T>
  bool U16(size_t offset, T& value) const { return Read<2>(offset, value); }
  template <typename T>
  bool U32(size_t offset, T& value) const { return Read<4>(offset, value); }
  template <typename T>
  bool U64(size_t offset, T& value) const { return Read<8>(offset, value); }

  /* Copies count bytes from offset. */
  bool Bytes(size_t offset, void* out, size_t count) const {
    if (!Has(offset, count)) return false;
    if (count) std::memcpy(out, data_ + offset, count);
    return true;
  }

  /* Whether the bytes at offset are exactly these (a signature). */
  bool Matches(size_t offset, std::string_view bytes) const {
    return Has(offset, bytes.size()) && (bytes.empty() || std::memcmp(data_ + offset, bytes.data(), bytes.size()) == 0);
  }

  /* count bytes from offset as a reader of their own, whose offsets start
   * at 0 there. */
  bool Sub(size_t offset, size_t count, ByteReader& out) const {
    if (!Has(offset, count)) return false;
    out = ByteReader(data_ + offset, count);
    return true;
  }

 private:
  template <size_t N, typename T>
  bool Read(size_t offset, T& value) const {
    static_assert(std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) >= N,
                  "an unsigned type wide enough for the field");
    if (!Has(offset, N)) return false;
    uint64_t v = 0;
    for (size_t i = N; i-- > 0;) v = v << 8 | data_[offset + i];
    value = static_cast<T>(v);
    return true;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

/* The first thing that went wrong with a cursor or a fixed writer: a read or
 * write of `wanted` bytes at `offset` that reached past `size`, or a fault
 * of the format that the decoder named (`reason`, at the offset it was
 * found). */
struct RangeError {
  size_t offset = 0;
  size_t wanted = 0;
  size_t size = 0;
  const char* reason = nullptr;  // null: the range did not fit

  /* "6 bytes wanted at offset 10 of 12" or "<reason> at offset 10". */
  std::string Describe() const {
    if (reason) return std::string(reason) + " at offset " + std::to_string(offset);
    return std::to_string(wanted) + " bytes wanted at offset " + std::to_string(offset) + " of " +
           std::to_string(size);
  }
};

class Cursor {
 public:
  Cursor() = default;
  explicit Cursor(const ByteReader& in, size_t offset = 0) : in_(in), offset_(offset) {
    if (offset > in_.size()) Failed(offset, 0);
  }
  Cursor(const void* data, size_t size) : in_(data, size) {}

  bool Ok() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  /* The first error; meaningful once Ok() is false. */
  const RangeError& Error() const { return error_; }

  size_t Offset() const { return offset_; }
  size_t Size() const { return in_.size(); }
  size_t Left() const { return failed_ ? 0 : in_.size() - offset_; }
  bool AtEnd() const { return !failed_ && offset_ == in_.size(); }
  /* The whole of what the cursor reads. */
  const ByteReader& Bytes() const { return in_; }

  uint8_t U8() { return static_cast<uint8_t>(Field<1>()); }
  uint16_t U16() { return static_cast<uint16_t>(Field<2>()); }
  uint32_t U32() { return Field<4>(); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }

  /* The next count bytes in place, or nullptr (after an error, or when they
   * are not all there). */
  const uint8_t* Take(size_t count) {
    if (!Want(count)) return nullptr;
    const uint8_t* at = in_.data() + offset_;
    offset_ += count;
    return at;
  }
  /* The next count bytes as characters ("" when they are not all there). */
  std::string_view Chars(size_t count) {
    const uint8_t* at = Take(count);
    return at ? std::string_view(reinterpret_cast<const char*>(at), count) : std::string_view();
  }
  /* Copies the next count bytes; out stays as it was when they are not all
   * there. */
  bool Read(void* out, size_t count) {
    const uint8_t* at = Take(count);
    if (at && count) std::memcpy(out, at, count);
    return at != nullptr;
  }
  bool Skip(size_t count) { return Take(count) != nullptr; }
  /* Moves to offset (the end itself included). */
  bool Seek(size_t offset) {
    if (failed_) return false;
    if (offset > in_.size()) return Failed(offset, 0);
    offset_ = offset;
    return true;
  }
  /* The next count bytes as a cursor of their own, whose offsets start at 0
   * there; this cursor moves past them. */
  Cursor Sub(size_t count) {
    const uint8_t* at = Take(count);
    Cursor part(at, at ? count : 0);
    if (!at) part.Failed(0, count);
    return part;
  }
  /* A fault of the format found at the current offset (a bad name, an
   * unknown kind); kept when it is the first error. Returns false. */
  bool Fail(const char* reason) {
    if (!failed_) {
      failed_ = true;
      error_ = {offset_, 0, in_.size(), reason};
    }
    return false;
  }

 private:
  bool Want(size_t count) {
    if (failed_) return false;
    if (!in_.Has(offset_, count)) return Failed(offset_, count);
    return true;
  }
  bool Failed(size_t offset, size_t count) {
    if (!failed_) {
      failed_ = true;
      error_ = {offset, count, in_.size(), nullptr};
    }
    return false;
  }
  template <size_t N>
  uint32_t Field() {
    const uint8_t* at = Take(N);
    if (!at) return 0;
    uint32_t v = 0;
    for (size_t i = N; i-- > 0;) v = v << 8 | at[i];
    return v;
  }

  ByteReader in_;
  size_t offset_ = 0;
  bool failed_ = false;
  RangeError error_;
};

class ByteWriter {
 public:
  /* Appends to bytes of its own. */
  ByteWriter() = default;
  /* Writes into the size bytes at data from offset on; what would reach past
   * them is not written and is kept as the first error. */
  ByteWriter(void* data, size_t size, size_t offset = 0)
      : fixed_(static_cast<uint8_t*>(data)), size_(data ? size : 0), offset_(offset), isFixed_(true) {
    if (offset > size_) Failed(offset, 0);
  }

  bool Ok() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  const RangeError& Error() const { return error_; }
  /* Bytes written so far (the offset of the next one). */
  size_t Offset() const { return isFixed_ ? offset_ : grown_.size(); }

  bool U8(uint8_t v) { return Field<1>(v); }
  bool U16(uint16_t v) { return Field<2>(v); }
  bool U32(uint32_t v) { return Field<4>(v); }
  bool I32(int32_t v) { return Field<4>(static_cast<uint32_t>(v)); }
  bool Write(const void* data, size_t count) {
    uint8_t* at = Room(count);
    if (at && count) std::memcpy(at, data, count);
    return at != nullptr;
  }
  bool Write(std::string_view chars) { return Write(chars.data(), chars.size()); }

  /* The bytes of an appending writer. */
  const std::vector<uint8_t>& Bytes() const { return grown_; }
  std::vector<uint8_t> Release() { return std::move(grown_); }

 private:
  uint8_t* Room(size_t count) {
    if (failed_) return nullptr;
    if (!isFixed_) {
      grown_.resize(grown_.size() + count);
      return grown_.data() + grown_.size() - count;
    }
    if (offset_ > size_ || count > size_ - offset_) {
      Failed(offset_, count);
      return nullptr;
    }
    uint8_t* at = fixed_ + offset_;
    offset_ += count;
    return at;
  }
  void Failed(size_t offset, size_t count) {
    if (!failed_) {
      failed_ = true;
      error_ = {offset, count, size_, nullptr};
    }
  }
  template <size_t N>
  bool Field(uint32_t v) {
    uint8_t* at = Room(N);
    if (!at) return false;
    for (size_t i = 0; i < N; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
    return true;
  }

  std::vector<uint8_t> grown_;
  uint8_t* fixed_ = nullptr;
  size_t size_ = 0;
  size_t offset_ = 0;
  bool isFixed_ = false;
  bool failed_ = false;
  RangeError error_;
};

}  // namespace os2bytes

#endif
