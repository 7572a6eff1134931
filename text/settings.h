// The options of a handle, checked once, and the busy flag every handle has.
#ifndef SEGMENTER_TEXT_SETTINGS_H_
#define SEGMENTER_TEXT_SETTINGS_H_

#include <atomic>
#include <cstdint>

#include "refine/refine.h"
#include "text/decode.h"
#include "text/text.h"

namespace segtext {

struct Settings {
  DecodeOptions decode;
  int32_t unit = SEGTEXT_BYTES;
  bool line_mode = false;  // of the six functions: only with `exact`
  bool exact = false;
  refine::LineBreaks line_breaks = refine::LineBreaks::automatic;  // of the refinement
};

// SEGTEXT_OK with `settings` filled in, or SEGTEXT_INVALID_ARGUMENT.
int32_t read_options(const segtext_options* options, Settings* settings,
                     segtext_error* error) noexcept;

// Holds a handle for one call: a second call meanwhile (from another
// thread, or from the call's own callback) finds it taken.
class BusyGuard {
 public:
  explicit BusyGuard(std::atomic<bool>& busy) noexcept
      : busy_(busy), taken_(!busy.exchange(true, std::memory_order_acquire)) {}
  ~BusyGuard() {
    if (taken_) busy_.store(false, std::memory_order_release);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool taken() const { return taken_; }

 private:
  std::atomic<bool>& busy_;
  bool taken_;
};

}  // namespace segtext

#endif  // SEGMENTER_TEXT_SETTINGS_H_
