// Line feed removal for the tokenizer, and the way back.
#include "verify/line_feeds.h"

#include <cstdlib>
#include <cstring>

namespace {
void* allocate_with_malloc(size_t size) { return std::malloc(size); }
}  // namespace

LineFeedRemoval::LineFeedRemoval(Allocate allocate)
    : allocate_(allocate != nullptr ? allocate : allocate_with_malloc) {}

// Only a long text with a line feed had its copy allocated: the others need
// no call.
LineFeedRemoval::~LineFeedRemoval() {
  if (heap_copy_ != nullptr) std::free(heap_copy_);
}

bool LineFeedRemoval::remove(char* text) {
  // Most texts hold no line feed: one search finds that, and only a text
  // with one is measured.
  char* const first = std::strchr(text, '\n');
  if (first == nullptr) return true;
  const size_t length = static_cast<size_t>(first - text) + std::strlen(first);

  size_t count = 0;
  for (const char* p = first; *p != '\0'; ++p) count += *p == '\n';
  if (length < saved_copy_size) {
    std::memcpy(frame_copy_, text, length + 1);
    kept_ = Kept::frame_copy;
  } else if ((heap_copy_ = static_cast<char*>(allocate_(length + 1))) != nullptr) {
    std::memcpy(heap_copy_, text, length + 1);
    kept_ = Kept::heap_copy;
  } else if (count <= position_capacity && length <= UINT32_MAX) {
    kept_ = Kept::positions;
  } else {
    return false;
  }

  length_ = length;
  removed_ = static_cast<int32_t>(count);
  size_t recorded = 0;
  char* kept_end = first;
  for (const char* p = first; *p != '\0'; ++p) {
    if (*p != '\n') {
      *kept_end++ = *p;
    } else if (kept_ == Kept::positions) {
      positions_[recorded++] = static_cast<uint32_t>(p - text);
    }
  }
  *kept_end = '\0';
  return true;
}

void LineFeedRemoval::restore(char* text) const {
  switch (kept_) {
    case Kept::nothing:
      return;
    case Kept::frame_copy:
      std::memcpy(text, frame_copy_, length_ + 1);
      return;
    case Kept::heap_copy:
      std::memcpy(text, heap_copy_, length_ + 1);
      return;
    case Kept::positions:
      break;
  }
  // From the back: each kept byte moves out to its old offset, and every
  // recorded offset gets its line feed again. Once the first line feed is
  // back, the bytes before it have never moved.
  size_t from = length_ - static_cast<size_t>(removed_);
  size_t pending = static_cast<size_t>(removed_);
  text[length_] = '\0';
  for (size_t at = length_; pending > 0;) {
    --at;
    if (positions_[pending - 1] == at) {
      text[at] = '\n';
      --pending;
    } else {
      text[at] = text[--from];
    }
  }
}
