// The primitive every path of the text library runs on: one core handle
// (the six functions' Segmenter with its tokenizer and morphology) and the
// scans it makes over a Windows-1252 text.
//
// What a run observes, and why it is exact:
// - The six functions cut a text into scans. A scan starts with an empty
//   input buffer at a byte offset, reads the text from there and ends at the
//   end of the text or at a length limit (about 2 kB from its first byte);
//   the next scan starts at the first byte it did not consume. Nothing but
//   the text from its first byte on decides what a scan does: the reader
//   resets the bracket depth, the driver empties the input buffer and with it
//   everything the matching step remembered.
// - `segmentation` with position 0 runs exactly one scan and returns its
//   length. So a run calls it once per scan, at text + start, and sees every
//   scan start exactly; the ends it reports are those of one
//   `segmentation` call over the whole text (which runs the same scans, one
//   after the other, in one call).
// - A run may therefore start at any scan start of a whole-text run and
//   gives from there what the whole-text run gives; offsets are 64-bit, so a
//   text may be longer than 2 GiB as long as no single scan is.
#ifndef SEGMENTER_TEXT_CORE_RUN_H_
#define SEGMENTER_TEXT_CORE_RUN_H_

#include <cstddef>
#include <cstdint>

#include "api/segmenter.h"
#include "text/language.h"
#include "text/text.h"

namespace segtext {

// Where a run's observations go. Both are called on the running thread,
// during run(), in text order.
class CoreObserver {
 public:
  // A sentence end the core reported: an offset in the text. It may lie one
  // past the terminating NUL (a scan counts the NUL it read); the sentence
  // layer clamps it.
  virtual void sentence_end(int64_t end) = 0;
  // A scan starts at this offset: the first one at `from`, then each one
  // after it, and last the first scan start at or after `stop` (or the text's
  // end), which is not run.
  virtual void scan_start(int64_t at) = 0;

 protected:
  ~CoreObserver() = default;
};

// One FragmentList with its owner, for segmentationSH: the list is the first
// member, so the callback, which gets the list, finds the owner.
struct ListRun {
  FragmentList list{};
  // Called at each sentence end of a segmentationSH scan over `list`, with
  // the offset from the start of list.text; `cursor` shows what the scanner
  // has been served so far.
  void (*on_end)(ListRun* run, int64_t end) = nullptr;
};

// One core handle, for one thread at a time. Cheap to keep, not to make:
// each one has its own tokenizer and morphology with the language's lists.
class CoreRunner {
 public:
  CoreRunner() = default;
  ~CoreRunner();
  CoreRunner(const CoreRunner&) = delete;
  CoreRunner& operator=(const CoreRunner&) = delete;

  // Makes the handle: SEGTEXT_OK, or NO_MEMORY, CANNOT_READ or BAD_LINE
  // with `error` filled in. `line_mode`: a line break ends a sentence.
  int32_t open(const segtext_language& language, bool line_mode, segtext_error* error) noexcept;
  bool is_open() const { return handle_ != nullptr; }

  // Runs scans over `text`, which a NUL ends at text[length] (or earlier),
  // the first starting at `from`, until a scan would start at or after
  // `stop` or the text has ended. Every sentence end and scan start goes to
  // `observer`; *next (when not null) receives where the next scan would
  // start (length or past it once the text has ended).
  // Returns SEGTEXT_OK, or SEGTEXT_NO_MEMORY when a scan failed or the
  // tokenizer ran out of memory during the run (ends may then be missing;
  // what was observed before the failure stays observed).
  int32_t run(const char* text, size_t length, size_t from, size_t stop, CoreObserver& observer,
              size_t* next = nullptr) noexcept;

  // One segmentationSH call over `run.list`: its result, or -1 when the
  // tokenizer ran out of memory during it.
  int32_t scan_list(ListRun& run) noexcept;

  // How many tokenizer calls of this handle ran out of memory so far.
  uint32_t memory_failures() const noexcept;

  ::Segmenter* handle() const { return handle_; }
  // The handle's tokenizer and morphology (null for a language without one).
  void* tokenizer() const { return lexicon_.tokenizer(); }
  void* morph() const { return lexicon_.morph(); }

 private:
  LexiconHandles lexicon_;
  ::Segmenter* handle_ = nullptr;
};

}  // namespace segtext

#endif  // SEGMENTER_TEXT_CORE_RUN_H_
