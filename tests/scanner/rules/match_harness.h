// Runs the matching step alone, as match_trace does, over a text that a
// scripted reader serves in pieces of chosen sizes: the library's step, runs
// of one-byte matches taken at once counted as single steps (with its scans
// sixteen bytes at a time where the processor allows, or one byte at a
// time), or the faithful reference step. Records what the reader
// was asked, and checks as it goes that the kept bytes of the matches are the
// text, byte for byte and in order.
#ifndef SEGMENTER_TESTS_SCANNER_RULES_MATCH_HARNESS_H_
#define SEGMENTER_TESTS_SCANNER_RULES_MATCH_HARNESS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "api/internals.h"
#include "scanner/rules/actions.h"
#include "scanner/rules/faithful_match.h"
#include "scanner/rules/match.h"
#include "scanner/scanner.h"

// Steps compare as {rule, match length, kept length}.
using Step = MatchStep;
inline bool operator==(const Step& a, const Step& b) {
  return a.rule == b.rule && a.match_length == b.match_length && a.kept == b.kept;
}
inline std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << '{' << step.rule << ", " << step.match_length << ", " << step.kept << '}';
}

inline constexpr Step end_of_input_step{end_of_input_rule, 0, 0};

class MatchRun {
 public:
  // `pieces`: the sizes of the reader's successive answers, each cut to the
  // request; the last size repeats. Empty: as much as each request allows.
  enum class Stepper { library, library_plain_scans, faithful };
  explicit MatchRun(std::string_view text, std::vector<int32_t> pieces = {},
                    Stepper stepper = Stepper::library)
      : text_(text), pieces_(std::move(pieces)), stepper_(stepper) {
    segmenter_.scanner = scanner_create();
    adopt_scanner(&segmenter_, segmenter_.scanner);
    scanner_set_reader(read, segmenter_.scanner);
    segmenter_.user_data = this;
    if (stepper_ == Stepper::library_plain_scans) {
      segmenter_.scanner->wide_scan = false;
      stepper_ = Stepper::library;
    }
  }
  ~MatchRun() { scanner_destroy(segmenter_.scanner); }
  MatchRun(const MatchRun&) = delete;
  MatchRun& operator=(const MatchRun&) = delete;

  // Matching steps until the end of the input, the last one end_of_input_step,
  // or until `limit` steps. A fatal scanner error fails the test.
  std::vector<Step> steps(size_t limit = SIZE_MAX) {
    limit_ = limit;
    steps_.clear();
    const int32_t result = guarded_call(&segmenter_, run, this);
    EXPECT_EQ(result, 0) << "a fatal scanner error";
    return steps_;
  }

  // Checks after every step that the memo holds nothing past the point up
  // to which the buffer says the walks marked it.
  void check_memo_after_each_step() { check_memo_ = true; }

  Scanner* scanner() const { return segmenter_.scanner; }
  Segmenter* segmenter() { return &segmenter_; }
  const std::vector<int32_t>& requests() const { return requests_; }
  // Reader calls after it had reported the end of the input.
  int calls_after_end() const { return calls_after_end_; }
  // Text-area sizes of the buffer at each reader call.
  const std::vector<int32_t>& buffer_sizes() const { return buffer_sizes_; }

 private:
  static int32_t read(Scanner* scanner, char* destination, int32_t maximum) {
    auto* self =
        static_cast<MatchRun*>(static_cast<Segmenter*>(scanner_get_extra(scanner))->user_data);
    self->requests_.push_back(maximum);
    self->buffer_sizes_.push_back(current_buffer(scanner)->size);
    if (self->ended_) ++self->calls_after_end_;
    size_t piece = static_cast<size_t>(maximum);
    if (!self->pieces_.empty()) {
      const size_t turn = std::min(self->calls_, self->pieces_.size() - 1);
      piece = std::min(piece, static_cast<size_t>(self->pieces_[turn]));
    }
    ++self->calls_;
    piece = std::min(piece, self->text_.size() - self->served_);
    std::memcpy(destination, self->text_.data() + self->served_, piece);
    self->served_ += piece;
    if (piece == 0) self->ended_ = true;
    return static_cast<int32_t>(piece);
  }

  static void run(Segmenter* segmenter, void* context) {
    auto* self = static_cast<MatchRun*>(context);
    Scanner* scanner = segmenter->scanner;
    yy_prepare_scan(scanner);
    size_t consumed = 0;
    while (self->steps_.size() < self->limit_) {
      if (self->stepper_ == Stepper::library) {
        const auto most =
            static_cast<int32_t>(std::min<size_t>(self->limit_ - self->steps_.size(), 1 << 30));
        const int32_t run = yy_match_single_bytes(scanner, most, most);
        if (run > 0) {
          const auto n = static_cast<size_t>(run);
          EXPECT_EQ(std::string_view(scanner->match_start + 1 - n, n),
                    self->text_.substr(consumed, n))
              << "at offset " << consumed;
          EXPECT_EQ(scanner->match_start[1], '\0');
          // Each byte of the run is a match of its own: a line feed one of
          // its rule, any other byte one of the byte rule.
          for (const char byte : self->text_.substr(consumed, n))
            self->steps_.push_back(Step{byte == '\n' ? line_feed_rule : single_byte_rule, 1, 1});
          consumed += n;
          if (self->steps_.size() >= self->limit_) break;
        }
      }
      const Step step =
          self->stepper_ == Stepper::library ? yy_match(scanner) : faithful_match(scanner);
      if (self->check_memo_) expect_memo_clear_past_its_marks(current_buffer(scanner));
      self->steps_.push_back(step);
      if (step.rule == end_of_input_rule || step.rule == default_rule) break;
      // The kept part is the next stretch of the text, NUL-terminated in place.
      const auto kept = static_cast<size_t>(step.kept);
      EXPECT_EQ(scanner->match_length, step.kept);
      EXPECT_EQ(std::string_view(scanner->match_start, kept), self->text_.substr(consumed, kept))
          << "at offset " << consumed;
      EXPECT_EQ(scanner->match_start[kept], '\0');
      consumed += kept;
    }
    if (!self->steps_.empty() && self->steps_.back() == end_of_input_step) {
      EXPECT_EQ(consumed, self->text_.size()) << "bytes left unmatched";
    }
  }

  static void expect_memo_clear_past_its_marks(const InputBuffer* buffer) {
    if (buffer == nullptr || buffer->memo == nullptr) return;
    const int32_t end = buffer->size + 2;
    ASSERT_LE(buffer->memo_marked_end, end);
    for (int32_t i = std::max(buffer->memo_marked_end, 0); i < end; ++i)
      ASSERT_EQ(buffer->memo[i], 0) << "memo entry " << i;
  }

  std::string text_;
  std::vector<int32_t> pieces_;
  Stepper stepper_;
  bool check_memo_ = false;
  Segmenter segmenter_{};
  size_t served_ = 0;
  size_t calls_ = 0;
  bool ended_ = false;
  int calls_after_end_ = 0;
  size_t limit_ = SIZE_MAX;
  std::vector<Step> steps_;
  std::vector<int32_t> requests_;
  std::vector<int32_t> buffer_sizes_;
};

// All steps of `text` when the reader serves it as it is asked.
inline std::vector<Step> match_steps(std::string_view text, std::vector<int32_t> pieces = {},
                                     MatchRun::Stepper stepper = MatchRun::Stepper::library) {
  MatchRun run(text, std::move(pieces), stepper);
  return run.steps();
}

#endif  // SEGMENTER_TESTS_SCANNER_RULES_MATCH_HARNESS_H_
