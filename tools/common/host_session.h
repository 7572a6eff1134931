// A segmenter equipped with our tokenizer and morphology, set up as a host
// does it, and the collection of the sentence ends it reports. Shared by the
// tools and the benchmarks.
#ifndef SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_
#define SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

class HostSession {
 public:
  HostSession(int32_t language, int32_t line_mode)
      : tokenizer_(qa_tokenizer_create(language)),
        morph_(qal_morph_create(language)),
        segmenter_(init_segmenter(language, 0, line_mode, on_sentence)) {
    if (segmenter_ != nullptr && tokenizer_ != nullptr) {
      segmenter_use_tokenizer(segmenter_, tokenizer_);
      if (morph_ != nullptr) segmenter_use_morph(segmenter_, morph_);
    }
  }
  ~HostSession() {
    deinit_segmenter(segmenter_);
    qal_morph_destroy(morph_);
    qa_tokenizer_destroy(tokenizer_);
  }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  bool ok() const { return segmenter_ != nullptr && tokenizer_ != nullptr; }
  Segmenter* segmenter() const { return segmenter_; }
  const int32_t* scan_start() const { return &start_; }
  // Tokenizer calls that ran out of memory so far: each may have cost an end.
  uint32_t tokenizer_memory_failures() const {
    return qa_tokenizer_memory_failures(tokenizer_);
  }

  // Segments the whole of `text` (up to its first NUL) and returns the
  // reported sentence ends as offsets from the start of the text.
  const std::vector<int32_t>& segment(const std::string& text) {
    ends_.clear();
    start_ = 0;
    int32_t end = 0;
    current() = this;
    // Covering the terminating NUL makes the scans run to the end of the text.
    segmentation(text.c_str(), static_cast<int32_t>(text.size()), segmenter_, &start_, &end);
    current() = nullptr;
    return ends_;
  }

 private:
  // The callback gets no user data under segmentation, so the session it
  // belongs to is found here; a thread runs one segmentation at a time.
  static HostSession*& current() {
    thread_local HostSession* session = nullptr;
    return session;
  }
  static void on_sentence(void*, int32_t end) {
    HostSession* session = current();
    session->ends_.push_back(session->start_ + end);
  }

  void* tokenizer_;
  void* morph_;
  Segmenter* segmenter_;
  int32_t start_ = 0;
  std::vector<int32_t> ends_;
};

#endif  // SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_
