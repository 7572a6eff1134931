#include "text/core_run.h"

#include "tokenizer/tokenizer.h"

namespace segtext {
namespace {

// Under `segmentation` the callback gets no user data, so where its ends go
// is found through the running thread; a thread runs one scan at a time, and
// a scan started from inside another's callback puts the outer one back.
struct ScanTarget {
  CoreObserver* observer;
  int64_t scan_start;
};

ScanTarget*& current_target() {
  thread_local ScanTarget* target = nullptr;
  return target;
}

void on_sentence(void* user_data, int32_t end) noexcept {
  if (user_data != nullptr) {
    // segmentationSH: the list is the first member of its ListRun.
    auto* run = reinterpret_cast<ListRun*>(user_data);
    if (run->on_end != nullptr) run->on_end(run, end);
    return;
  }
  ScanTarget* target = current_target();
  if (target != nullptr) target->observer->sentence_end(target->scan_start + end);
}

}  // namespace

CoreRunner::~CoreRunner() { deinit_segmenter(handle_); }

int32_t CoreRunner::open(const segtext_language& language, bool line_mode,
                         segtext_error* error) noexcept {
  deinit_segmenter(handle_);
  handle_ = nullptr;
  if (const int32_t status = lexicon_.open(language, error); status != SEGTEXT_OK) return status;
  handle_ = init_segmenter(language.code, 0, line_mode ? 1 : 0, on_sentence);
  if (handle_ == nullptr) {
    lexicon_.close();
    return SEGTEXT_NO_MEMORY;
  }
  segmenter_use_tokenizer(handle_, lexicon_.tokenizer());
  if (lexicon_.morph() != nullptr) segmenter_use_morph(handle_, lexicon_.morph());
  return SEGTEXT_OK;
}

uint32_t CoreRunner::memory_failures() const noexcept {
  return qa_tokenizer_memory_failures(lexicon_.tokenizer());
}

int32_t CoreRunner::run(const char* text, size_t length, size_t from, size_t stop,
                        CoreObserver& observer, size_t* next) noexcept {
  const uint32_t failures_before = memory_failures();
  ScanTarget target{&observer, 0};
  ScanTarget* const outer = current_target();
  int32_t status = SEGTEXT_OK;
  size_t at = from;
  while (at < length) {
    observer.scan_start(static_cast<int64_t>(at));
    if (at >= stop) break;
    if (text[at] == '\0') {  // a NUL before `length` ends the text
      at = length;
      break;
    }
    target.scan_start = static_cast<int64_t>(at);
    current_target() = &target;
    int32_t scan_start = 0, scan_end = 0;
    // Position 0: exactly one scan, from its first byte.
    const int32_t found = segmentation(text + at, 0, handle_, &scan_start, &scan_end);
    current_target() = outer;
    // A scan over a byte always consumes it; none consumed is a failed scan,
    // which only exhausted memory makes.
    if (found == 0 || scan_end <= 0) {
      status = SEGTEXT_NO_MEMORY;
      break;
    }
    at += static_cast<size_t>(scan_end);
  }
  if (at >= length && status == SEGTEXT_OK && from < length)
    observer.scan_start(static_cast<int64_t>(at));
  if (memory_failures() != failures_before) status = SEGTEXT_NO_MEMORY;
  if (next != nullptr) *next = at;
  return status;
}

int32_t CoreRunner::scan_list(ListRun& run) noexcept {
  const uint32_t failures_before = memory_failures();
  const int32_t result = segmentationSH(&run.list, handle_);
  return memory_failures() != failures_before ? -1 : result;
}

}  // namespace segtext
