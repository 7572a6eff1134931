// The refinement layer over a text that arrives in order, for a caller that
// holds the text itself (the text library's streams, and its whole texts of
// any length): it takes the faithful ends as the faithful run settles them
// and gives the refined ends as they settle, with 64-bit offsets.
#ifndef SEGMENTER_REFINE_STREAM_H_
#define SEGMENTER_REFINE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "refine/refine.h"

namespace refine {

// A refined end of a stream, counted from the stream's start.
struct StreamEnd {
  int64_t offset;
  Reason reason;
  friend bool operator==(const StreamEnd&, const StreamEnd&) = default;
};

class Stream {
 public:
  // The refiner is borrowed and must outlive the stream.
  Stream(const Refiner& refiner, LineBreaks policy) : refiner_(&refiner), policy_(policy) {}

  // The faithful run has settled its ends up to `faithful_settled`;
  // `faithful_ends` are those that came since the last call, in order.
  // `held` holds the stream's bytes from `held_base` on, at least up to
  // `faithful_settled` and from start() on; those after `faithful_settled`
  // serve as lookahead. With `complete`, the text ends at
  // `faithful_settled`. Appends the refined ends that settled to `out`, in
  // order; after a complete text the stream starts anew at 0. A
  // `faithful_settled` before start() settles nothing new. With `removed`,
  // appends there the faithful ends that the refinement took away, as they
  // settle, with the reason (for explanations). Throws what Refiner::refine
  // throws; the stream must then be reset.
  void advance(std::string_view held, int64_t held_base, std::span<const int64_t> faithful_ends,
               int64_t faithful_settled, bool complete, std::vector<StreamEnd>* out,
               std::vector<StreamEnd>* removed = nullptr);

  // The first byte that the stream still needs: the caller may drop the
  // bytes before it.
  int64_t start() const { return start_; }
  // Forgets everything and starts anew at `at` (a text's first byte).
  void reset(int64_t at = 0) {
    start_ = emitted_ = removal_emitted_ = at;
    pending_.clear();
  }

 private:
  // The text handed to one refine call: at most this many bytes, so that
  // what a call holds (the ends of its text) stays small.
  static constexpr int64_t window = int64_t{1} << 20;

  const Refiner* refiner_;
  LineBreaks policy_;
  int64_t start_ = 0;              // where the next refine call starts
  int64_t emitted_ = 0;            // the last end given out (start_ before any)
  int64_t removal_emitted_ = 0;    // the same of the removals
  std::vector<int64_t> pending_;   // faithful ends at or after start_
  std::vector<int32_t> relative_;  // those of one call, from its start
  Result result_;
};

}  // namespace refine

#endif  // SEGMENTER_REFINE_STREAM_H_
