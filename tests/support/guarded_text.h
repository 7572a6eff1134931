// Bytes between two inaccessible pages, placed against one of them: reading
// one byte before or after the bytes, on the side they touch, faults at once,
// in every build, sanitizer or not.
#ifndef SEGMENTER_TESTS_SUPPORT_GUARDED_TEXT_H_
#define SEGMENTER_TESTS_SUPPORT_GUARDED_TEXT_H_

#include <cstddef>
#include <string_view>

class GuardedText {
 public:
  // Which guard page the bytes touch: the one after them (a read past the
  // text's end faults) or the one before them (a read before its start does).
  enum class Against { end, start };

  // `bytes` should end with the text's NUL where the code under test needs
  // one.
  explicit GuardedText(std::string_view bytes, Against against = Against::end);
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;
  ~GuardedText();

  const char* data() const { return data_; }
  char* data() { return data_; }

 private:
  void* mapping_ = nullptr;
  size_t mapping_size_ = 0;
  char* data_ = nullptr;
};

#endif  // SEGMENTER_TESTS_SUPPORT_GUARDED_TEXT_H_
