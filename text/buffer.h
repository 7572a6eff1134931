// A growable byte buffer that does not clear what it gives, for the
// converted text; allocation failure is an answer, not an exception.
#ifndef SEGMENTER_TEXT_BUFFER_H_
#define SEGMENTER_TEXT_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace segtext {

class Buffer {
 public:
  Buffer() = default;
  ~Buffer() { std::free(data_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

  // Room for `extra` more bytes after size(); false when memory ran out.
  bool reserve_more(size_t extra) noexcept {
    if (extra > SIZE_MAX - size_ - 1) return false;
    if (size_ + extra <= capacity_) return true;
    size_t wanted = capacity_ < 4096 ? 4096 : capacity_;
    while (wanted < size_ + extra) wanted = wanted > SIZE_MAX / 2 ? size_ + extra : wanted * 2;
    void* grown = std::realloc(data_, wanted);
    if (grown == nullptr) return false;
    data_ = static_cast<char*>(grown);
    capacity_ = wanted;
    return true;
  }
  // After writing into the room reserve_more made.
  void grow_to(size_t size) { size_ = size; }
  bool append(const char* bytes, size_t n) noexcept {
    if (!reserve_more(n)) return false;
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
    return true;
  }
  // Drops the first n bytes.
  void drop_front(size_t n) {
    std::memmove(data_, data_ + n, size_ - n);
    size_ -= n;
  }
  void clear() { size_ = 0; }
  // Gives the memory back once it is far larger than needed.
  void shrink_if_over(size_t limit) noexcept {
    if (capacity_ <= limit || size_ > limit / 2) return;
    void* smaller = std::realloc(data_, limit);
    if (smaller == nullptr) return;
    data_ = static_cast<char*>(smaller);
    capacity_ = limit;
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace segtext

#endif  // SEGMENTER_TEXT_BUFFER_H_
