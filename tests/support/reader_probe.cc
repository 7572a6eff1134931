/*
 * Puts a probe between the scanner and its input. The reader callback receives no probe, so
 * install stores it in a global that read uses; the probe must stay alive while the scanner can
 * still call it.
 */
#include "tests/support/reader_probe.h"

#include <cstring>
#include <utility>

namespace {
ReaderProbe* active = nullptr;  // the installed probe; tests run one at a time
}  // namespace

ReaderProbe ReaderProbe::scripted(std::string input, std::vector<int32_t> steps) {
  ReaderProbe probe;
  probe.input_ = std::move(input);
  probe.steps_ = std::move(steps);
  return probe;
}

ReaderProbe ReaderProbe::wrapping(InputReader inner) {
  ReaderProbe probe;
  probe.inner_ = inner;
  return probe;
}

ReaderProbe::ReaderProbe(ReaderProbe&& other) noexcept
    : inner_(other.inner_),
      input_(std::move(other.input_)),
      steps_(std::move(other.steps_)),
      offset_(other.offset_),
      claim_extra_(other.claim_extra_),
      calls_(std::move(other.calls_)) {
  // Moving an installed probe moves the installation too, or read would go on using the old
  // object.
  if (active == &other) active = this;
}

ReaderProbe::~ReaderProbe() {
  if (active == this) active = nullptr;
}

void ReaderProbe::install(Segmenter* segmenter) {
  active = this;
  scanner_set_reader(&ReaderProbe::read, segmenter->scanner);
}

int32_t ReaderProbe::run_scan(Segmenter* segmenter) {
  install(segmenter);
  segmenter->length = 0;
  segmenter->input_ended = 0;
  const int32_t result = guarded_scan(segmenter);
  reset_scanner_input(segmenter);
  return result;
}

std::string ReaderProbe::delivered() const {
  std::string all;
  for (const ReaderCall& call : calls_) all += call.bytes;
  return all;
}

int32_t ReaderProbe::read(Scanner* scanner, char* destination, int32_t maximum) {
  ReaderProbe& probe = *active;
  int32_t count = 0;
  if (probe.inner_ != nullptr) {
    count = probe.inner_(scanner, destination, maximum);
  } else {
    const size_t call = probe.calls_.size();
    // The number of recorded calls picks the step: with steps {3, 0} and requests of 8, the calls
    // place 3 bytes, then 0, then up to 8 of what is left.
    size_t want = call < probe.steps_.size() ? static_cast<size_t>(probe.steps_[call])
                                             : static_cast<size_t>(maximum);
    if (want > static_cast<size_t>(maximum)) want = static_cast<size_t>(maximum);
    const size_t left = probe.input_.size() - probe.offset_;
    if (want > left) want = left;
    std::memcpy(destination, probe.input_.data() + probe.offset_, want);
    probe.offset_ += want;
    count = static_cast<int32_t>(want);
  }
  // Recorded before the false extra is added, so delivered() holds just the bytes really placed.
  probe.calls_.push_back({maximum, std::string(destination, static_cast<size_t>(count))});
  // A count of 0 stays 0, so the end of input is still reported.
  if (count > 0) count += probe.claim_extra_;
  return count;
}
