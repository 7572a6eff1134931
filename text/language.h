// A language as the text library holds it, and the one place that turns it
// into the tokenizer and morphology handles a core handle is equipped with.
#ifndef SEGMENTER_TEXT_LANGUAGE_H_
#define SEGMENTER_TEXT_LANGUAGE_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text.h"

namespace segtext {

// A tokenizer and a morphology handle with a language's word lists. The
// morphology is null for a language without a lexicon.
class LexiconHandles {
 public:
  LexiconHandles() = default;
  ~LexiconHandles();
  LexiconHandles(const LexiconHandles&) = delete;
  LexiconHandles& operator=(const LexiconHandles&) = delete;

  // Reads the lists: SEGTEXT_OK, or NO_MEMORY, CANNOT_READ or BAD_LINE with
  // `error` filled in. Only for the language's own handles, when it opens.
  int32_t load(const segtext_language& language, segtext_error* error) noexcept;
  // Handles of a core handle: they share the language's read-only lists,
  // which costs a small allocation and no reading. SEGTEXT_OK or NO_MEMORY.
  int32_t open(const segtext_language& language, segtext_error* error) noexcept;
  void close() noexcept;

  void* tokenizer() const { return tokenizer_; }
  void* morph() const { return morph_; }

 private:
  void* tokenizer_ = nullptr;
  void* morph_ = nullptr;
};

}  // namespace segtext

struct segtext_language {
  std::atomic<int64_t> references{1};
  int32_t code = 1;
  std::string name;
  bool embedded_only = false;
  std::vector<std::string> abbreviation_files;
  std::vector<std::string> word_files;
  // Loaded once when the language opens, never used for a scan and never
  // changed after: every core handle shares from them.
  segtext::LexiconHandles lists;
};

#endif  // SEGMENTER_TEXT_LANGUAGE_H_
