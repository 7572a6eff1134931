// A segmenter equipped with our tokenizer and morphology, set up as a host
// does it, and the collection of the sentence ends it reports. Shared by the
// tools and the benchmarks; the public C++ handle does the work.
#ifndef SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_
#define SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "segmenter/segmenter.hpp"

class HostSession {
 public:
  HostSession(int32_t language, int32_t line_mode) {
    try {
      segmenter_.emplace(segmenter::Options{.language = language, .line_mode = line_mode != 0});
    } catch (const std::bad_alloc&) {
    }
  }

  bool ok() const { return segmenter_.has_value(); }
  void* tokenizer() const { return segmenter_->tokenizer(); }
  void* morph() const { return segmenter_->morph(); }

  // Segments the whole of `text` (up to its first NUL) and returns the
  // reported sentence ends as offsets from the start of the text.
  const std::vector<int32_t>& segment(const std::string& text) {
    ends_ = segmenter_->reported_ends(text.c_str(), text.size());
    return ends_;
  }

 private:
  std::optional<segmenter::Segmenter> segmenter_;
  std::vector<int32_t> ends_;
};

#endif  // SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_
