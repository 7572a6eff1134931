/*
 * Builds linked fragment lists as a host would pass them, and checks that a handle still segments.
 */
#include "tests/support/driver_helpers.h"

#include <utility>

HostList::HostList(std::string text, const std::vector<Span>& spans) : text_(std::move(text)) {
  fragments_.resize(spans.size());
  for (size_t i = 0; i < spans.size(); ++i) {
    fragments_[i].start = spans[i].start;
    fragments_[i].end = spans[i].end;
    // The vector got its final size above, so these addresses stay valid; growing it later would
    // leave the links dangling.
    fragments_[i].next = i + 1 < spans.size() ? &fragments_[i + 1] : nullptr;
  }
  list_.text = text_.c_str();
  list_.first = fragments_.empty() ? nullptr : fragments_.data();
  list_.cursor = nullptr;
}

int HostList::cursor_index() const {
  // Counts from the first fragment: a cursor at the third gives 2.
  return list_.cursor == nullptr ? -1 : static_cast<int>(list_.cursor - fragments_.data());
}

std::string handler_output(const char* message) {
  return std::string("Custom error handler invoked: ") + message + "\n";
}

void expect_handle_scans(Segmenter* segmenter) {
  int32_t start = -1, end = -1;
  EXPECT_EQ(segmentation("bye now", 3, segmenter, &start, &end), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 8);  // seven bytes and the NUL
}
