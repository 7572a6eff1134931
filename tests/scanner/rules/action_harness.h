// Runs one rule action on a match set up by hand, as the matching step would
// leave it: the match in a buffer, NUL-terminated in place, the byte after it
// held. Shows what the action kept, gave back, counted and reported.
#ifndef SEGMENTER_TESTS_SCANNER_RULES_ACTION_HARNESS_H_
#define SEGMENTER_TESTS_SCANNER_RULES_ACTION_HARNESS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/internals.h"
#include "scanner/rules/actions.h"
#include "scanner/scanner.h"

class ActionHarness {
 public:
  // `before` is buffered text ahead of the match, `after` the text behind it.
  ActionHarness(std::string_view before, std::string_view match, std::string_view after = {})
      : storage_(before.size() + match.size() + after.size() + 2, '\0'),
        match_size_(static_cast<int32_t>(match.size())) {
    std::string text(before);
    text += match;
    text += after;
    text.copy(storage_.data(), text.size());
    buffer_.storage = storage_.data();
    buffer_.size = static_cast<int32_t>(text.size());
    buffer_.count = buffer_.size;
    buffer_.owned = 1;
    buffer_.status = buffer_normal;
    stack_[0] = &buffer_;
    scanner_.extra = &segmenter_;
    scanner_.stack_capacity = 1;
    scanner_.buffer_stack = stack_;
    scanner_.byte_count = buffer_.size;
    scanner_.match_start = storage_.data() + before.size();
    scanner_.match_length = match_size_;
    scanner_.position = scanner_.match_start + match_size_;
    scanner_.held_byte = *scanner_.position;
    *scanner_.position = '\0';
    segmenter_.scanner = &scanner_;
    segmenter_.text_base = storage_.data();
    segmenter_.callback = &ActionHarness::capture;
    segmenter_.user_data = &reports_;
  }
  ActionHarness(const ActionHarness&) = delete;
  ActionHarness& operator=(const ActionHarness&) = delete;

  ActionResult run(int32_t rule) { return run_action(rule, &scanner_, &segmenter_); }

  Segmenter& segmenter() { return segmenter_; }
  Scanner& scanner() { return scanner_; }
  void without_callback() { segmenter_.callback = nullptr; }

  const std::vector<int32_t>& reports() const { return reports_; }
  int32_t kept() const { return scanner_.match_length; }
  // The bytes of the match that are to be matched again, as they stand now.
  std::string given_back() const {
    std::string rest(scanner_.position, match_end() - scanner_.position);
    if (!rest.empty()) rest[0] = scanner_.held_byte;
    return rest;
  }
  // The match as it stands in the buffer, its view and the held byte aside.
  std::string kept_text() const {
    return std::string(scanner_.match_start, static_cast<size_t>(scanner_.match_length));
  }

 private:
  static void capture(void* user_data, int32_t end) {
    static_cast<std::vector<int32_t>*>(user_data)->push_back(end);
  }
  const char* match_end() const { return scanner_.match_start + match_size_; }

  std::vector<char> storage_;
  int32_t match_size_;
  InputBuffer buffer_{};
  InputBuffer* stack_[1] = {};
  Scanner scanner_{};
  Segmenter segmenter_{};
  std::vector<int32_t> reports_;
};

#endif  // SEGMENTER_TESTS_SCANNER_RULES_ACTION_HARNESS_H_
