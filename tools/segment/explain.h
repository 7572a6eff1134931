// segment --explain: one readable block on standard error for every
// candidate that the rules hand to the verification, from the trace events
// of the tracing build of the core.
#ifndef SEGMENTER_TOOLS_SEGMENT_EXPLAIN_H_
#define SEGMENTER_TOOLS_SEGMENT_EXPLAIN_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "scanner/trace.h"

class Explainer {
 public:
  // `scan_start` is where the current scan starts in the text (the trace
  // counts from there); `out` receives the blocks.
  Explainer(const int32_t* scan_start, std::FILE* out);
  // The sink to install on the segmenter; `also_trace` adds the plain
  // match, report and give-back lines of --trace.
  const TraceSink* sink(bool also_trace);

 private:
  static void on_match(void* self, int32_t offset, int32_t rule, int32_t length, int32_t kept);
  static void on_report(void* self, int32_t length);
  static void on_give_back(void* self, int32_t kept, int32_t given_back);
  static void on_tokens(void* self, const char* text, const TokenList* list);
  static void on_decision(void* self, const Token* token, int step, int result);
  static void on_verified(void* self, int result);
  static void on_lookup(void* self, const char* word, int found, const char* lemma,
                        int32_t part_of_speech);
  static void on_word_test(void* self, const char* word, int test, int result);

  void print(const std::string& line);

  const int32_t* scan_start_;
  std::FILE* out_;
  bool trace_ = false;
  int32_t match_offset_ = 0;
  int32_t match_rule_ = 0;
  bool in_verification_ = false;
  TraceSink sink_{};
};

#endif  // SEGMENTER_TOOLS_SEGMENT_EXPLAIN_H_
