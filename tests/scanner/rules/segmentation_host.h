// A host of the C interface for the rule tests: a handle with or without a
// capture callback, `segmentation` with its out-parameters, and fragment
// lists built from offsets into one text.
#ifndef SEGMENTER_TESTS_SCANNER_RULES_SEGMENTATION_HOST_H_
#define SEGMENTER_TESTS_SCANNER_RULES_SEGMENTATION_HOST_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/internals.h"
#include "api/segmenter.h"

// What one `segmentation` call gave back.
struct Stretch {
  int32_t result;
  int32_t start;
  int32_t end;
  bool operator==(const Stretch&) const = default;
  friend void PrintTo(const Stretch& s, std::ostream* os) {
    *os << "{result " << s.result << ", [" << s.start << ", " << s.end << ")}";
  }
};

// The fragments of one text, each [start, end).
class Fragments {
 public:
  Fragments(std::string text, std::vector<std::pair<int32_t, int32_t>> bounds)
      : text_(std::move(text)), fragments_(bounds.size()) {
    for (size_t i = 0; i < bounds.size(); ++i) {
      fragments_[i].start = bounds[i].first;
      fragments_[i].end = bounds[i].second;
      fragments_[i].next = i + 1 < bounds.size() ? &fragments_[i + 1] : nullptr;
    }
    list_.text = text_.c_str();
    list_.first = fragments_.empty() ? nullptr : &fragments_[0];
  }
  Fragments(const Fragments&) = delete;
  Fragments& operator=(const Fragments&) = delete;

  FragmentList* list() { return &list_; }

 private:
  std::string text_;
  std::vector<Fragment> fragments_;
  FragmentList list_{};
};

class SegmentationHost {
 public:
  explicit SegmentationHost(int32_t line_mode, bool with_callback = true, int32_t language = 1)
      : handle_(init_segmenter(language, 0, line_mode, with_callback ? &capture : nullptr)) {
    reports().clear();
  }
  ~SegmentationHost() { deinit_segmenter(handle_); }
  SegmentationHost(const SegmentationHost&) = delete;
  SegmentationHost& operator=(const SegmentationHost&) = delete;

  Segmenter* handle() { return handle_; }

  // The text goes in with its terminating NUL, as a host's string would.
  Stretch segment(const std::string& text, int32_t position) {
    Stretch stretch{0, -7, -7};
    stretch.result = segmentation(text.c_str(), position, handle_, &stretch.start, &stretch.end);
    return stretch;
  }
  int32_t segment_fragments(Fragments& fragments) {
    return segmentationSH(fragments.list(), handle_);
  }

  // Every report since the handle was made, in order.
  static std::vector<int32_t>& reports() {
    static std::vector<int32_t> seen;
    return seen;
  }

 private:
  static void capture(void*, int32_t end) { reports().push_back(end); }

  Segmenter* handle_;
};

#endif  // SEGMENTER_TESTS_SCANNER_RULES_SEGMENTATION_HOST_H_
