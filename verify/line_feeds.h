// Takes the line feeds out of a text for the tokenizer, which must not see
// them, and gives the text back byte for byte after an accepted sentence end.
#ifndef SEGMENTER_VERIFY_LINE_FEEDS_H_
#define SEGMENTER_VERIFY_LINE_FEEDS_H_

#include <cstddef>
#include <cstdint>

class LineFeedRemoval {
 public:
  using Allocate = void* (*)(size_t size);
  static constexpr size_t saved_copy_size = 1024;

  // `allocate` serves only texts of saved_copy_size bytes or more that hold a
  // line feed (their copy does not fit in the object); malloc by default.
  explicit LineFeedRemoval(Allocate allocate = nullptr);
  ~LineFeedRemoval();
  LineFeedRemoval(const LineFeedRemoval&) = delete;
  LineFeedRemoval& operator=(const LineFeedRemoval&) = delete;

  // Removes every LF of the NUL-terminated `text` in place: the other bytes
  // close up and a NUL follows the last one kept. Call it once per object.
  // Returns false, with the text untouched, in the one case where the text
  // could not be kept for restore(): a long text whose copy cannot be
  // allocated and that holds more line feeds than the object can record.
  bool remove(char* text);

  int32_t removed() const { return removed_; }

  // Puts the text back as remove() found it; nothing to do when remove()
  // found no line feed.
  void restore(char* text) const;

 private:
  static constexpr size_t position_capacity = saved_copy_size / sizeof(uint32_t);
  enum class Kept { nothing, frame_copy, heap_copy, positions };

  Allocate allocate_;
  Kept kept_ = Kept::nothing;
  int32_t removed_ = 0;
  size_t length_ = 0;          // of the text as given
  char* heap_copy_ = nullptr;  // owned; freed by the destructor
  // Short texts are copied here. A long text whose copy could not be
  // allocated records its line feeds' offsets here instead.
  union {
    char frame_copy_[saved_copy_size];
    uint32_t positions_[position_capacity];
  };
};

#endif  // SEGMENTER_VERIFY_LINE_FEEDS_H_
