// Scripted stand-ins for the tokenizer and morphology libraries. This file's
// .cc defines the four imported functions (QaTokenizer_ProcessString,
// tokenize_char, freeTokenHandle, QalMorph_HasLemma), so every test that
// links seg_test_support talks to them instead of our libraries. They answer
// only from the script of the test that is running: no dictionary, no
// randomness, nothing left over between tests.
//
// A test creates the fixtures it needs (as members of its test fixture, or
// locals); each installs itself for as long as it lives:
//
//   ScriptedTokenizer tok;
//   ScriptedMorphology morph;
//   FakeTokenizerHandle handle(morph_address);   // any non-null address
//   Segmenter segmenter{};
//   segmenter.tokenizer = handle.get();
//
//   tok.on("left. Then", {{.text = "left"},
//                         {.text = ".", .mark = 1},
//                         {.text = "Then", .type = 1}});
//   morph.knows("Then", {.lemma = "then", .part_of_speech = 3});
//   ... call the code under test ...
//   EXPECT_EQ(tok.last_marks(), (std::vector<int16_t>{0, 1, 0}));
//   EXPECT_EQ(morph.words(), (std::vector<std::string>{"Then"}));
//
// A call that the script does not answer is a test failure (ADD_FAILURE)
// unless fail_others() / others_unknown() says otherwise. Every list handed
// out must reach freeTokenHandle exactly once: a second free, a free of a
// list no call returned, and (at destruction) a list never freed are
// failures. freeTokenHandle also fails the test when the code under test
// wrote to a field other than TokenList.cursor, Token.mark, Token.end and
// the bytes of Token.text.
//
// Tokens are built with the layouts of extern/qa_tokenizer.h; each token's
// text lives in an allocation of exactly its length plus the NUL, so the
// sanitizer build catches a read past it. Freed lists are really freed; what
// the code under test left in their tokens is kept as TokenState.
#ifndef SEGMENTER_TESTS_SUPPORT_SCRIPTED_EXTERN_H_
#define SEGMENTER_TESTS_SUPPORT_SCRIPTED_EXTERN_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extern/qa_tokenizer.h"

// One token of a scripted list. Fields in the order of designated
// initializers; left out, a field is 0 (no info record for `info`). Every
// member has a default initializer so that g++ -Wextra accepts partial
// designated initializers.
struct ScriptedToken {
  std::string text{};
  // Offsets in the tokenized text. start -1: where `text` first occurs at or
  // after the previous token's end (a failure if it does not occur); end -1:
  // start plus the size of `text`.
  int32_t start = -1;
  int32_t end = -1;
  int32_t type = 0;
  int16_t mark = 0;
  int32_t flags = 0;
  int32_t aux_flag = 0;
  int16_t aux_count = 0;
  std::optional<int32_t> info{};  // the kind of its TokenInfo record
};

// What the code under test left in one token: its text up to the first NUL,
// its offsets and its mark. Taken when the list is freed (or on request while
// it is outstanding).
struct TokenState {
  std::string text{};
  int32_t start = 0;
  int32_t end = 0;
  int16_t mark = 0;
};

// One tokenizer call with its arguments.
struct TokenizeCall {
  enum class Function { process_string, tokenize_char };
  Function function;
  std::string text;  // as it stood when the call came
  void* handle;      // first argument: tokenizer handle, or tokenize_char's
  int32_t options;
  int32_t language;  // tokenize_char only; -1 for process_string
  int32_t mode;
};

class ScriptedTokenizer {
 public:
  ScriptedTokenizer();   // installs this script; one at a time
  ~ScriptedTokenizer();  // uninstalls; lists still outstanding are failures
  ScriptedTokenizer(const ScriptedTokenizer&) = delete;
  ScriptedTokenizer& operator=(const ScriptedTokenizer&) = delete;

  // Calls with exactly `text` get a fresh list of these tokens, each time
  // (an empty vector gives a list without a first token). Replaces an
  // earlier answer for the same text.
  void on(std::string_view text, std::vector<ScriptedToken> tokens);
  // Calls with `text` fail: QaTokenizer_ProcessString returns `result`
  // (non-zero) and stores a decoy list that must be neither read nor freed;
  // tokenize_char returns null.
  void fail(std::string_view text, int32_t result = 1);
  // Calls with `text` succeed without a list: QaTokenizer_ProcessString
  // returns 0 and stores null; tokenize_char returns null.
  void no_list(std::string_view text);
  // Texts without an answer fail as fail() describes instead of failing the
  // test.
  void fail_others(int32_t result = 1);

  const std::vector<TokenizeCall>& calls() const { return calls_; }
  int lists_outstanding() const;  // handed out and not yet freed
  int lists_handed_out() const { return static_cast<int>(lists_.size()); }

  // The tokens of the n-th list handed out (0: the first) as the code under
  // test left them; the latest list for last_tokens(). A failure, and an
  // empty vector, when there is no such list.
  std::vector<TokenState> tokens(size_t n) const;
  std::vector<TokenState> last_tokens() const;
  std::vector<int16_t> last_marks() const;  // just the marks of last_tokens()

  // Entry points of the imported functions; not for tests.
  int32_t process_string(void* tokenizer, char* text, TokenList** list, int32_t options,
                         int32_t mode);
  TokenList* tokenize_char(void* handle, char* text, int32_t options, int32_t language,
                           int32_t mode);
  void free_list(TokenList* list);

 private:
  struct Answer {
    enum class Kind { tokens, failure, no_list } kind = Kind::tokens;
    int32_t result = 0;
    std::vector<ScriptedToken> tokens{};
  };
  struct HandedOut;

  const Answer* answer_for(const char* text);
  TokenList* hand_out(const Answer& answer);

  std::map<std::string, Answer, std::less<>> script_;
  std::optional<int32_t> others_fail_;
  std::vector<TokenizeCall> calls_;
  std::vector<std::unique_ptr<HandedOut>> lists_;
  TokenList decoy_{};  // stored by a failing QaTokenizer_ProcessString
};

// The morphology's answer for a known word.
struct MorphAnswer {
  std::string lemma{};
  int32_t part_of_speech = 0;
  int32_t extra = 0;  // written to the sixth argument
};

// One QalMorph_HasLemma call with its arguments.
struct MorphLookup {
  void* morph;
  std::string word;
  int32_t lemma_size;
};

class ScriptedMorphology {
 public:
  ScriptedMorphology();   // installs this script; one at a time
  ~ScriptedMorphology();  // uninstalls
  ScriptedMorphology(const ScriptedMorphology&) = delete;
  ScriptedMorphology& operator=(const ScriptedMorphology&) = delete;

  // The word is known: result 0, the lemma (cut to the buffer's size, with
  // its NUL), the part of speech and the extra value are written.
  void knows(std::string_view word, MorphAnswer answer);
  // The word is unknown: `result` (non-zero) and nothing written.
  void unknown(std::string_view word, int32_t result = 1);
  // Words without an answer are unknown instead of failing the test.
  void others_unknown() { others_unknown_ = true; }

  const std::vector<MorphLookup>& lookups() const { return lookups_; }
  std::vector<std::string> words() const;  // the words looked up, in order
  size_t lookup_count() const { return lookups_.size(); }

  // Entry point of the imported function; not for tests.
  int32_t has_lemma(void* morph, const char* word, char* lemma, int32_t lemma_size,
                    int32_t* part_of_speech, int32_t* extra);

 private:
  struct Answer {
    bool known = false;
    int32_t result = 1;
    MorphAnswer known_answer{};
  };
  std::map<std::string, Answer, std::less<>> script_;
  bool others_unknown_ = false;
  std::vector<MorphLookup> lookups_;
};

// A tokenizer handle record for tests: zero-filled, large enough for the
// morphology slot, which it reads and writes as segmenter_use_morph does.
class FakeTokenizerHandle {
 public:
  explicit FakeTokenizerHandle(void* morph = nullptr) { set_morph(morph); }
  FakeTokenizerHandle(const FakeTokenizerHandle&) = delete;
  FakeTokenizerHandle& operator=(const FakeTokenizerHandle&) = delete;

  void* get() { return record_; }  // for Segmenter.tokenizer
  void* morph() const;             // the slot's content
  void set_morph(void* morph);

 private:
  alignas(std::max_align_t) unsigned char record_[QA_TOKENIZER_MORPH_SLOT_OFFSET + sizeof(void*) +
                                                  64] = {};
};

#endif  // SEGMENTER_TESTS_SUPPORT_SCRIPTED_EXTERN_H_
