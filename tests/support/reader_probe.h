// An InputReader for tests: it either delivers a scripted text in scripted
// steps or passes each call on to one of the library's readers, and records
// every call (the request and the bytes placed) either way.
#ifndef SEGMENTER_TESTS_SUPPORT_READER_PROBE_H_
#define SEGMENTER_TESTS_SUPPORT_READER_PROBE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "api/internals.h"

struct ReaderCall {
  int32_t request;    // the maximum the refill asked for
  std::string bytes;  // what the reader placed (its count is the result)
};

class ReaderProbe {
 public:
  // Delivers `input` in order. Call i places min(steps[i], request) bytes;
  // once the steps run out, as many as asked. A step of 0 reports the end
  // of the input for that call.
  static ReaderProbe scripted(std::string input, std::vector<int32_t> steps = {});
  // Passes every call on to `inner` (read_plain_text, read_fragments).
  static ReaderProbe wrapping(InputReader inner);

  ReaderProbe(ReaderProbe&& other) noexcept;
  ReaderProbe(const ReaderProbe&) = delete;
  ReaderProbe& operator=(const ReaderProbe&) = delete;
  ~ReaderProbe();

  // Makes this probe the segmenter's reader. One probe is active at a time.
  void install(Segmenter* segmenter);

  // Runs one scan with this probe as a driver would: installs it, clears
  // `length` and `input_ended`, runs guarded_scan, then empties the input.
  // Returns guarded_scan's result.
  int32_t run_scan(Segmenter* segmenter);

  const std::vector<ReaderCall>& calls() const { return calls_; }
  std::string delivered() const;  // all bytes placed, in order
  // From now on every call that places bytes reports `bytes` more than it
  // placed, as a faulty reader would.
  void claim_extra(int32_t bytes) { claim_extra_ = bytes; }

 private:
  ReaderProbe() = default;
  static int32_t read(Scanner* scanner, char* destination, int32_t maximum);

  InputReader inner_ = nullptr;
  std::string input_;
  std::vector<int32_t> steps_;
  size_t offset_ = 0;
  int32_t claim_extra_ = 0;
  std::vector<ReaderCall> calls_;
};

#endif  // SEGMENTER_TESTS_SUPPORT_READER_PROBE_H_
