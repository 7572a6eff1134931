// segment --trace and --explain: the trace events of the tracing build of
// the core, for people. --trace prints every match, report and give-back;
// --explain one readable block for every candidate that the rules hand to
// the verification, and one for every end that the refinement added or took
// away from the rules' result, with the refinement that decided. Offsets are those of --format
// spans (bytes or characters of the input), words and tokens are printed in UTF-8, and the
// library's codes go with their names.
#ifndef SEGMENTER_TOOLS_SEGMENT_EXPLAIN_H_
#define SEGMENTER_TOOLS_SEGMENT_EXPLAIN_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "api/trace.h"
#include "refine/refine.h"

// Where an offset of the segmenter's Windows-1252 text lies in the input.
class InputOffsets {
 public:
  // `offset` counts from the start of the current scan, as the trace does.
  virtual int64_t input_offset(int32_t offset) = 0;

 protected:
  ~InputOffsets() = default;
};

class Explainer {
 public:
  // `trace`: the plain lines of --trace; `explain`: the blocks of
  // --explain. `out` receives both.
  Explainer(bool trace, bool explain, std::FILE* out);
  // The sink to install on the core handle; `offsets` maps its offsets
  // while it is installed.
  const TraceSink* sink(InputOffsets* offsets);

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

  InputOffsets* offsets_ = nullptr;
  std::FILE* out_;
  bool trace_;
  bool explain_;
  int64_t match_offset_ = 0;
  int32_t match_rule_ = 0;
  bool in_verification_ = false;
  TraceSink sink_{};
};

// The block of --explain for an end that the refinement added (`removed`
// false) or a faithful end that it took away, at `offset` of the
// Windows-1252 `text`, which is `at` in the input.
void explain_refinement(std::FILE* out, int64_t at, std::string_view text, size_t offset,
                        refine::Reason reason, bool removed);

// The name of a rule of the scanner, of a token type and kind of the
// tokenizer, of a word class of the morphology; "" for an unknown code.
const char* rule_name(int rule);
const char* token_type_name(int type);
const char* token_kind_name(int kind);
const char* word_class_name(int code);

#endif  // SEGMENTER_TOOLS_SEGMENT_EXPLAIN_H_
