/* Bounded little-endian reading of the platform's byte formats: executable
 * headers, help tables, the argument bytes of 16-bit entry points and the
 * structures they point at. Every read says whether the bytes it wanted lie
 * wholly inside the buffer (no offset or length can wrap round), and none
 * ever reads past it; a failed read leaves its output as it was, so a
 * caller that wants "0 when missing" starts from 0. Shared by the layer,
 * the help bridge and the module renamer. */
#ifndef OS2BYTES_H
#define OS2BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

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

  /* Little-endian unsigned fields of 1, 2 and 4 bytes, into any unsigned
   * type that holds them. */
  template <typename T>
  bool U8(size_t offset, T& value) const { return Read<1>(offset, value); }
  template <typename T>
  bool U16(size_t offset, T& value) const { return Read<2>(offset, value); }
  template <typename T>
  bool U32(size_t offset, T& value) const { return Read<4>(offset, value); }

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
    uint32_t v = 0;
    for (size_t i = N; i-- > 0;) v = v << 8 | data_[offset + i];
    value = static_cast<T>(v);
    return true;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace os2bytes

#endif
