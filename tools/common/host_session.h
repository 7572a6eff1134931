// A segmenter equipped with our tokenizer and morphology, set up as a host
// of the six functions does it, and the collection of the sentence ends it
// reports. Shared by the tools, the benchmarks and the tests of the core.
#ifndef SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_
#define SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "segmenter/morphology.h"
#include "segmenter/segmenter.h"
#include "segmenter/tokenizer.h"

class HostSession {
 public:
  HostSession(int32_t language, int32_t line_mode)
      : tokenizer_(qa_tokenizer_create(language)),
        morph_(qal_morph_create(language)),
        handle_(init_segmenter(language, 0, line_mode, on_sentence)) {
    // A language without a lexicon has no morphology; that is no error.
    if (handle_ == nullptr || tokenizer_ == nullptr) {
      release();
      return;
    }
    segmenter_use_tokenizer(handle_, tokenizer_);
    if (morph_ != nullptr) segmenter_use_morph(handle_, morph_);
  }
  ~HostSession() { release(); }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  bool ok() const { return handle_ != nullptr; }
  void* tokenizer() const { return tokenizer_; }
  void* morph() const { return morph_; }
  ::Segmenter* handle() const { return handle_; }

  // Segments the whole of `text` (up to its first NUL) in one pass and
  // returns the reported sentence ends as offsets from the start of the
  // text. Throws std::bad_alloc when a scan failed.
  const std::vector<int32_t>& segment(const std::string& text) {
    ends_.clear();
    scan_start_ = 0;
    int32_t end = 0;
    Collector collector{&ends_, &scan_start_, false};
    Collector* const outer = current();
    current() = &collector;
    // Covering the last byte makes the scans run to the end of the text. (Not
    // the terminating NUL: the last scan may end just before it, and the one
    // after it would then find nothing.)
    const size_t length = text.size();
    const auto last = static_cast<int32_t>(length > 0 ? length - 1 : 0);
    const int32_t found = segmentation(text.c_str(), last, handle_, &scan_start_, &end);
    current() = outer;
    // A text with a byte always yields the stretch that holds its last byte;
    // none means that a scan failed, which only exhausted memory does.
    if (collector.failed || (found == 0 && length > 0 && text[0] != '\0')) throw std::bad_alloc();
    return ends_;
  }

  // Where the current scan of segment() began in its text: the origin of the
  // offsets that the library's trace hooks report.
  const int32_t* scan_start() const { return &scan_start_; }

 private:
  // The callback gets no user data under segmentation, so where the ends go
  // is found here; a thread runs one segmentation at a time.
  struct Collector {
    std::vector<int32_t>* ends;
    const int32_t* scan_start;
    bool failed;
  };
  static Collector*& current() {
    thread_local Collector* collector = nullptr;
    return collector;
  }
  static void on_sentence(void*, int32_t end) noexcept {
    Collector* collector = current();
    if (collector == nullptr) return;
    try {
      collector->ends->push_back(*collector->scan_start + end);
    } catch (...) {
      collector->failed = true;
    }
  }

  void release() {
    deinit_segmenter(handle_);
    qal_morph_destroy(morph_);
    qa_tokenizer_destroy(tokenizer_);
    handle_ = nullptr;
    morph_ = tokenizer_ = nullptr;
  }

  void* tokenizer_;
  void* morph_;
  ::Segmenter* handle_;
  int32_t scan_start_ = 0;
  std::vector<int32_t> ends_;
};

#endif  // SEGMENTER_TOOLS_COMMON_HOST_SESSION_H_
