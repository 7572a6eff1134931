// Bytes placed at the very end of a readable page, with an inaccessible page
// right after them: reading one byte past them faults at once, in every
// build, sanitizer or not.
#ifndef SEGMENTER_TESTS_SUPPORT_GUARDED_TEXT_H_
#define SEGMENTER_TESTS_SUPPORT_GUARDED_TEXT_H_

#include <cstddef>
#include <string_view>

class GuardedText {
 public:
  // `bytes` should end with the text's NUL where the code under test needs
  // one; nothing follows them but the guard page.
  explicit GuardedText(std::string_view bytes);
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
