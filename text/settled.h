// The sentence ends that no later byte can change, in a text of which only
// a beginning is known (a stream's held text, or the valid part of a text
// before invalid UTF-8).
//
// Each scan runs twice: under segmentationSH over two fragments, the held
// text and, alone in the last one, the NUL after it; and under segmentation
// for its length, which gives the next scan's start.
// - The reader moves the list's cursor past the last fragment once it has
//   served it, so an end reported while the cursor is still on a fragment
//   was found before the scanner saw where the text ends: from bytes that
//   every longer text has too. The whole text reports it too, provided the
//   scan started where a scan of the whole text starts (and the end lies
//   before the end of the held text, so that nothing after it is needed to
//   map it).
// - A scan starts where the scan before it ended. Whether that end could
//   move with more text the six functions do not show: a scan may read
//   ahead past its own end, and after it the cursor is left where the next
//   scan starts, not where reading went. A scan start is taken as settled
//   once the scan from it has reported an end that is settled: the scan
//   from there has then read well past the start without reaching the last
//   byte, and the scan before it ended on bytes that this one read too.
//   That holds unless a scan looks further ahead past its own end than the
//   next one reads before its first end (a marked block opened near the end
//   of a scan and never closed is the case known); the stream's tests check
//   it on the samples and on random texts.
// - Ends come in order; the first one that is not settled stops the walk,
//   since every later scan depends on it.
#ifndef SEGMENTER_TEXT_SETTLED_H_
#define SEGMENTER_TEXT_SETTLED_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/core_run.h"

namespace segtext {

// Where settled ends go: an offset in the text; false stops the walk (the
// caller's callback asked to stop).
class EndSink {
 public:
  virtual bool take(int64_t end) = 0;

 protected:
  ~EndSink() = default;
};

// Appends `value` to `to`; false, with `failed` set, when memory runs out.
template <typename T>
bool append_noting(std::vector<T>* to, const T& value, bool* failed) noexcept {
  try {
    to->push_back(value);
    return true;
  } catch (...) {
    *failed = true;
    return false;
  }
}

// Gathers ends into a vector, each moved by `base`; a failure to grow is
// noted and stops the walk.
class GatherEnds : public EndSink {
 public:
  GatherEnds(std::vector<int64_t>* ends, int64_t base) : ends_(ends), base_(base) {}
  bool take(int64_t end) override { return append_noting(ends_, base_ + end, &failed); }
  bool failed = false;

 private:
  std::vector<int64_t>* ends_;
  int64_t base_;
};

struct SettledRun {
  int32_t status = 0;  // SEGTEXT_OK, SEGTEXT_NO_MEMORY or SEGTEXT_STOPPED
  // The latest scan start known to be one of the whole text's: a run from
  // there gives the rest. At least `from`.
  size_t restart = 0;
};

// Walks the scans of text[0, n) (a NUL at text[n], no NUL before it) from
// `from`, a scan start of the whole text, and hands each settled end to
// `sink`, in order.
SettledRun run_settled(CoreRunner& runner, const char* text, size_t n, size_t from,
                       EndSink& sink) noexcept;

}  // namespace segtext

#endif  // SEGMENTER_TEXT_SETTLED_H_
