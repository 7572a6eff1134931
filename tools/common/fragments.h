// A text cut into a FragmentList of fragments of equal size, and one complete
// pass of segmentationSH over such a list. Shared by the benchmarks and the
// training run of the profiled build.
#ifndef SEGMENTER_TOOLS_COMMON_FRAGMENTS_H_
#define SEGMENTER_TOOLS_COMMON_FRAGMENTS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "segmenter/segmenter.h"

// The list points into `text` and into its own fragments, so it stays where
// it is made.
class EqualFragments {
 public:
  EqualFragments(const std::string& text, int32_t piece) {
    const auto size = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < size; at += piece) {
      Fragment fragment{};
      fragment.start = at;
      fragment.end = std::min(at + piece, size);
      fragments_.push_back(fragment);
    }
    for (size_t i = 0; i + 1 < fragments_.size(); ++i) fragments_[i].next = &fragments_[i + 1];
    list_.text = text.c_str();
    list_.first = fragments_.empty() ? nullptr : &fragments_[0];
  }
  EqualFragments(const EqualFragments&) = delete;
  EqualFragments& operator=(const EqualFragments&) = delete;

  FragmentList* list() { return &list_; }

 private:
  std::vector<Fragment> fragments_;
  FragmentList list_{};
};

// A pass from the list's first fragment: a scan a call, until the cursor
// comes back empty.
inline void segment_pass(FragmentList* list, Segmenter* segmenter) {
  list->cursor = nullptr;
  do {
    segmentationSH(list, segmenter);
  } while (list->cursor != nullptr);
}

#endif  // SEGMENTER_TOOLS_COMMON_FRAGMENTS_H_
