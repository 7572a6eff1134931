#include "refine/stream.h"

#include <algorithm>

namespace refine {

void Stream::advance(std::string_view held, int64_t held_base,
                     std::span<const int64_t> faithful_ends, int64_t faithful_settled,
                     bool complete, std::vector<StreamEnd>* out, std::vector<StreamEnd>* removed) {
  for (const int64_t end : faithful_ends)
    if (end > start_) pending_.push_back(end);
  if (faithful_settled < start_) faithful_settled = start_;
  // A complete text ends where its faithful run does; a text that goes on
  // lends the held bytes after that as lookahead.
  const int64_t held_end = held_base + static_cast<int64_t>(held.size());
  const int64_t text_end = complete ? faithful_settled : std::max(held_end, faithful_settled);
  for (;;) {
    // One call over the text, or over its first mebibyte, which settles all
    // but its last paragraph.
    const int64_t window_start = start_;
    const int64_t size = std::min(text_end - start_, window);
    const bool last = complete && start_ + size == text_end;
    const std::string_view text =
        held.substr(static_cast<size_t>(start_ - held_base), static_cast<size_t>(size));
    relative_.clear();
    for (const int64_t end : pending_) {
      // (One past the text: the faithful run counts the NUL it read.)
      if (end - start_ > size + 1) break;
      relative_.push_back(static_cast<int32_t>(end - start_));
    }
    const int64_t known = std::min(faithful_settled - start_, size);
    refiner_->refine(text, relative_, policy_, last, &result_, static_cast<int32_t>(known));
    // The ends of the open paragraph that a call released come again.
    for (const End& end : result_.ends) {
      if (start_ + end.offset <= emitted_) continue;
      emitted_ = start_ + end.offset;
      out->push_back({emitted_, end.reason});
    }
    if (removed != nullptr)
      for (const Removal& removal : result_.removed) {
        if (start_ + removal.offset <= removal_emitted_) continue;
        removal_emitted_ = start_ + removal.offset;
        removed->push_back({removal_emitted_, removal.reason});
      }
    if (last) {
      reset();
      return;
    }
    start_ += result_.settled;
    pending_.erase(pending_.begin(), std::upper_bound(pending_.begin(), pending_.end(), start_));
    // Done once the window held all that the faithful run has settled (the
    // rest is lookahead), or when it settled nothing.
    if (faithful_settled <= window_start + size || result_.settled == 0) return;
  }
}

}  // namespace refine
