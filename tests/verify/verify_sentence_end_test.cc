// The sentence-end verification against the scripted tokenizer and
// morphology: the preparation of the text, every path of the walk, and what
// the walk leaves in the tokens, in the handle and in word_known.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/internals.h"
#include "tests/support/scripted_extern.h"
#include "verify/verify.h"

namespace {

constexpr int untouched = 42;  // word_known as the row's caller left it
constexpr int32_t length_before = 100;

// The morphology of every row; other words are unknown.
//   Then  passes word tests 1, 2 and 10;
//   Paris is known, of class 21: fails 1 (capital lemma) and 10;
//   Smith is known, fails 1 and passes 10.
const std::vector<std::pair<std::string, MorphAnswer>> lexicon = {
    {"Then", {.lemma = "then", .part_of_speech = 3}},
    {"Paris", {.lemma = "Paris", .part_of_speech = 21}},
    {"Smith", {.lemma = "Smith", .part_of_speech = 4}},
    {"etc.", {.lemma = "etc.", .part_of_speech = 7}},
    {"end", {.lemma = "end", .part_of_speech = 3}},
    {"The", {.lemma = "the", .part_of_speech = 8}},
    {"b", {.lemma = "b", .part_of_speech = 3}},
    {"c", {.lemma = "c", .part_of_speech = 3}},
};

struct WalkCase {
  int line;
  std::string text;  // as the tokenizer sees it
  std::vector<ScriptedToken> tokens;
  int result = 0;
  int32_t added = 0;                // to length
  std::vector<int16_t> marks = {};  // after the walk
  int word_known = untouched;
  std::optional<std::vector<std::string>> lookups = std::nullopt;
  std::vector<std::string> texts = {};  // of the tokens after, when given
  std::vector<int32_t> ends = {};       // of the tokens after, when given
  int32_t bracket_depth = 0;
  int32_t language = 1;
};

using Words = std::vector<std::string>;

void run(const WalkCase& c) {
  SCOPED_TRACE(c.line);
  ScriptedTokenizer tok;
  ScriptedMorphology morph;
  morph.others_unknown();
  for (const auto& [word, answer] : lexicon) morph.knows(word, answer);
  tok.on(c.text, c.tokens);
  int morph_object = 0;
  FakeTokenizerHandle handle(&morph_object);
  Segmenter segmenter{};
  segmenter.tokenizer = handle.get();
  segmenter.length = length_before;
  segmenter.bracket_depth = c.bracket_depth;
  segmenter.language = c.language;

  std::string text = c.text;
  int word_known = untouched;
  EXPECT_EQ(verify_sentence_end(text.data(), &segmenter, &word_known), c.result);
  EXPECT_EQ(segmenter.length, length_before + c.added);
  EXPECT_EQ(tok.last_marks(), c.marks);
  EXPECT_EQ(word_known, c.word_known);
  if (c.lookups.has_value()) {
    EXPECT_EQ(morph.words(), *c.lookups);
  }
  const std::vector<TokenState> after = tok.last_tokens();
  if (!c.texts.empty()) {
    Words texts;
    for (const TokenState& token : after) texts.push_back(token.text);
    EXPECT_EQ(texts, c.texts);
  }
  if (!c.ends.empty()) {
    std::vector<int32_t> ends;
    for (const TokenState& token : after) ends.push_back(token.end);
    EXPECT_EQ(ends, c.ends);
  }
  EXPECT_EQ(tok.lists_outstanding(), 0);
  EXPECT_EQ(text, c.text);  // no line feeds, nothing else to change
}

// The rows often end in a token "x" marked 1 with nothing after it: the walk
// accepts it whenever it gets that far, so a row that stops earlier shows
// its stop by leaving that mark at 1 and the result at 0.
const ScriptedToken trailing_x{.text = "x", .mark = 1};

const WalkCase sentence_end_cases[] = {
    // A lone full stop is accepted: the pass-over needs a first token before.
    {.line = __LINE__,
     .text = ".",
     .tokens = {{.text = ".", .mark = 1}},
     .result = 1,
     .added = 1,
     .marks = {1}},
    // A full stop split off at the end, with aux_count 0, is passed over.
    {.line = __LINE__,
     .text = "etc .",
     .tokens = {{.text = "etc"}, {.text = ".", .mark = 1}},
     .marks = {0, 1},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "etc .",
     .tokens = {{.text = "etc"}, {.text = ".", .mark = 1, .aux_count = 1}},
     .result = 1,
     .added = 5,
     .marks = {0, 1}},
    // A quotation mark after the end: decided by the token after it.
    {.line = __LINE__,
     .text = "left.\" Then",
     .tokens = {{.text = "left", .type = 1},
                {.text = ".", .mark = 1},
                {.text = "\""},
                {.text = "Then", .type = 1}},
     .result = 1,
     .added = 5,
     .marks = {0, 1, 0, 0},
     .lookups = Words{"Then"}},
    {.line = __LINE__,
     .text = "left.'.",
     .tokens = {{.text = "left"}, {.text = ".", .mark = 1}, {.text = "'"}, {.text = "."}},
     .result = 1,
     .added = 5,
     .marks = {0, 1, 0, 0},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "left.\" x",
     .tokens = {{.text = "left"}, {.text = ".", .mark = 1}, {.text = "\""}},
     .marks = {0, 0, 0}},
    {.line = __LINE__,
     .text = "left.\" then x",
     .tokens = {{.text = "left"},
                {.text = ".", .mark = 1},
                {.text = "\""},
                {.text = "then", .type = 1},
                trailing_x},
     .result = 1,
     .added = 13,
     .marks = {0, 0, 0, 0, 1},
     .lookups = Words{}},
    // A quoted question or exclamation before a comma stops the walk.
    {.line = __LINE__,
     .text = "\"Why?\", he x",
     .tokens = {{.text = "\""}, {.text = "Why?\",", .mark = 1}, {.text = "he"}, trailing_x},
     .marks = {0, 0, 0, 1}},
    {.line = __LINE__,
     .text = "\"Why?\", he x",
     .tokens =
         {{.text = "\""}, {.text = "Why?\",", .mark = 1, .info = 6}, {.text = "he"}, trailing_x},
     .result = -1,
     .marks = {0, 0, 0, 1}},
    {.line = __LINE__,
     .text = "\"Go!\", he x",
     .tokens =
         {{.text = "\""}, {.text = "Go!\",", .mark = 1, .info = 2}, {.text = "he"}, trailing_x},
     .result = -1,
     .marks = {0, 0, 0, 1}},
    {.line = __LINE__,
     .text = "\"Go!\", he x",
     .tokens =
         {{.text = "\""}, {.text = "Go!\",", .mark = 1, .info = 3}, {.text = "he"}, trailing_x},
     .marks = {0, 0, 0, 1}},
    // The comma test and the quote-close search read the whole text, not
    // the marked token's: a mark glued to its quote, before a comma, stops
    // the walk; a separate mark before a closing quote and a small letter
    // two tokens on stops it too.
    {.line = __LINE__,
     .text = "Go!\", he x",
     .tokens =
         {{.text = "Go"}, {.text = "!\"", .mark = 1}, {.text = ","}, {.text = "he"}, trailing_x},
     .marks = {0, 0, 0, 0, 1}},
    {.line = __LINE__,
     .text = "Go?\", he x",
     .tokens = {{.text = "Go"},
                {.text = "?\"", .mark = 1, .info = 2},
                {.text = ","},
                {.text = "he"},
                trailing_x},
     .result = -1,
     .marks = {0, 0, 0, 0, 1}},
    {.line = __LINE__,
     .text = "said Go!\x94 he x",
     .tokens = {{.text = "said"},
                {.text = "Go"},
                {.text = "!", .mark = 1},
                {.text = "\x94"},
                {.text = "he"},
                trailing_x},
     .marks = {0, 0, 0, 0, 0, 1},
     .lookups = Words{}},
    // A quote close later in the text counts for a full stop before it.
    {.line = __LINE__,
     .text = "a. B c!\x94 x",
     .tokens = {{.text = "a"},
                {.text = ".", .mark = 1},
                {.text = "B"},
                {.text = "c"},
                {.text = "!"},
                {.text = "\x94"},
                trailing_x},
     .marks = {0, 0, 0, 0, 0, 0, 1},
     .lookups = Words{}},
    // A mark, a quote and a space inside the token close a quotation: a
    // small letter two tokens on stops the walk before any word test.
    {.line = __LINE__,
     .text = "said Go!\" then bye x",
     .tokens = {{.text = "said"},
                {.text = "Go!\" ", .mark = 1},
                {.text = "then", .type = 1},
                {.text = "bye"},
                trailing_x},
     .marks = {0, 0, 0, 0, 1},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "said Go!\" Then Bye",
     .tokens = {{.text = "said"},
                {.text = "Go!\" ", .mark = 1},
                {.text = "Then", .type = 1},
                {.text = "Bye"}},
     .result = 1,
     .added = 10,
     .marks = {0, 1, 0, 0},
     .lookups = Words{"Then"}},
    {.line = __LINE__,
     .text = "said Go!\x94 Then",
     .tokens = {{.text = "said"}, {.text = "Go!\x94 ", .mark = 1}, {.text = "Then", .type = 1}},
     .result = 1,
     .added = 10,
     .marks = {0, 1, 0},
     .lookups = Words{"Then"}},
    {.line = __LINE__,
     .text = "said Go?\xbb Then",
     .tokens = {{.text = "said"}, {.text = "Go?\xbb ", .mark = 1}, {.text = "Then", .type = 1}},
     .result = 1,
     .added = 10,
     .marks = {0, 1, 0},
     .lookups = Words{"Then"}},
    // Without the quotation mark, the space or the mark there is no quote
    // close, so no word test: the adjacent word rejects.
    {.line = __LINE__,
     .text = "said Go!) Then",
     .tokens = {{.text = "said"}, {.text = "Go!) ", .mark = 1}, {.text = "Then", .type = 1}},
     .marks = {0, 0, 0},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "wow!\"Then",
     .tokens = {{.text = "wow!\"", .mark = 1}, {.text = "Then", .type = 1}},
     .marks = {0, 0},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "wow!Then",
     .tokens = {{.text = "wow!", .mark = 1}, {.text = "Then", .type = 1}},
     .marks = {0, 0},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "said Go\" !Then",
     .tokens = {{.text = "said"}, {.text = "Go\" !", .mark = 1}, {.text = "Then", .type = 1}},
     .marks = {0, 0, 0},
     .lookups = Words{}},
    // A full stop before a word that passes word test 1.
    {.line = __LINE__,
     .text = "left. Then",
     .tokens = {{.text = "left"}, {.text = ".", .mark = 1}, {.text = "Then", .type = 1}},
     .result = 1,
     .added = 5,
     .marks = {0, 1, 0},
     .lookups = Words{"Then"}},
    // The small letter after next matters only after a quote close.
    {.line = __LINE__,
     .text = "left. Then bye",
     .tokens =
         {{.text = "left"}, {.text = ".", .mark = 1}, {.text = "Then", .type = 1}, {.text = "bye"}},
     .result = 1,
     .added = 5,
     .marks = {0, 1, 0, 0}},
    // Otherwise: accepted unless a word of type 1 follows directly.
    {.line = __LINE__,
     .text = "left. Bob",
     .tokens = {{.text = "left"}, {.text = ".", .mark = 1}, {.text = "Bob", .type = 1}},
     .result = 1,
     .added = 5,
     .marks = {0, 1, 0},
     .lookups = Words{"Bob"}},
    {.line = __LINE__,
     .text = "left.Bob",
     .tokens = {{.text = "left"}, {.text = ".", .mark = 1}, {.text = "Bob", .type = 1}},
     .marks = {0, 0, 0},
     .lookups = Words{"Bob"}},
    {.line = __LINE__,
     .text = "left.42",
     .tokens = {{.text = "left"}, {.text = ".", .mark = 1}, {.text = "42", .type = 2}},
     .result = 1,
     .added = 5,
     .marks = {0, 1, 0}},
    {.line = __LINE__,
     .text = "left!",
     .tokens = {{.text = "left"}, {.text = "!", .mark = 1}},
     .result = 1,
     .added = 5,
     .marks = {0, 1}},
    // Marks other than 1, -1 and 0 are passed over.
    {.line = __LINE__,
     .text = "left.",
     .tokens = {{.text = "left."}, {.text = ".", .start = 4, .mark = 2}},
     .marks = {0, 2}},
};

TEST(VerifySentenceEnd, SentenceEndMark) {
  for (const WalkCase& c : sentence_end_cases) run(c);
}

const WalkCase possible_end_cases[] = {
    // A comma after a possible end stops the walk, whatever the flags.
    {.line = __LINE__,
     .text = "etc., then x",
     .tokens =
         {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = ","}, {.text = "then"}, trailing_x},
     .marks = {0, 0, 0, 1},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "etc.,a then x",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x4, .info = 6},
                {.text = ",a"},
                {.text = "then"},
                trailing_x},
     .result = -1,
     .marks = {0, 0, 0, 1}},
    {.line = __LINE__, .text = "etc.", .tokens = {{.text = "etc.", .mark = -1}}, .marks = {-1}},
    {.line = __LINE__,
     .text = "etc. x",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x8}, trailing_x},
     .result = 1,
     .added = 6,
     .marks = {-1, 1}},
    // The word procedure wins over the others, the split procedure over the
    // bracket procedure.
    {.line = __LINE__,
     .text = "etc. then",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x7}, {.text = "then"}},
     .marks = {0, 0}},
    {.line = __LINE__,
     .text = "abc",
     .tokens = {{.text = "abc", .mark = -1, .flags = 0x6}},
     .marks = {-1}},
};

TEST(VerifySentenceEnd, PossibleEndMark) {
  for (const WalkCase& c : possible_end_cases) run(c);
}

const WalkCase word_procedure_cases[] = {
    {.line = __LINE__,
     .text = "etc.",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}},
     .marks = {-1},
     .lookups = Words{}},
    // Punctuation followed by a sentence mark.
    {.line = __LINE__,
     .text = "etc.) ?! x",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1},
                {.text = ")", .type = 3},
                {.text = "?!"},
                trailing_x},
     .marks = {0, 0, 0, 1},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "etc.) so",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1},
                {.text = ")", .type = 3},
                {.text = "so"}},
     .marks = {0, 0, 0},
     .word_known = 1,
     .lookups = Words{"etc.", ")"}},
    {.line = __LINE__,
     .text = "Xyz) so",
     .tokens = {{.text = "Xyz", .mark = -1, .flags = 0x1},
                {.text = ")", .type = 3},
                {.text = "so"}},
     .result = 1,
     .added = 3,
     .marks = {-1, 0, 0},
     .word_known = 0,
     .lookups = Words{"Xyz"}},
    // The next word passes word test 1, or begins with a small letter.
    {.line = __LINE__,
     .text = "etc. Then",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "Then"}},
     .result = 1,
     .added = 4,
     .marks = {-1, 0},
     .lookups = Words{"Then"}},
    {.line = __LINE__,
     .text = "etc. then x",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "then"}, trailing_x},
     .marks = {0, 0, 1},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = "etc. \xe0x x",  // 0xE0 is no small letter
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "\xe0x"}, trailing_x},
     .marks = {0, 0, 1},
     .word_known = 1,
     .lookups = Words{"\xe0x", "etc.", "\xe0x"}},
    // A short word before a word of class 21, or (with aux_flag) before an
    // unknown word.
    {.line = __LINE__,
     .text = "z. Paris x",
     .tokens = {{.text = "z.", .mark = -1, .flags = 0x1}, {.text = "Paris"}, trailing_x},
     .marks = {0, 0, 1},
     .lookups = Words{"Paris", "Paris"}},
    {.line = __LINE__,
     .text = "etc! Paris",
     .tokens = {{.text = "etc!", .mark = -1, .flags = 0x1}, {.text = "Paris"}},
     .result = 1,
     .added = 4,
     .marks = {-1, 0},
     .word_known = 0,
     .lookups = Words{"Paris", "etc!"}},
    {.line = __LINE__,
     .text = "z. Bob x",
     .tokens = {{.text = "z.", .mark = -1, .flags = 0x1, .aux_flag = 1},
                {.text = "Bob"},
                trailing_x},
     .marks = {0, 0, 1},
     .lookups = Words{"Bob", "Bob", "Bob"}},
    {.line = __LINE__,
     .text = "z. Bob",
     .tokens = {{.text = "z.", .mark = -1, .flags = 0x1}, {.text = "Bob"}},
     .result = 1,
     .added = 2,
     .marks = {-1, 0},
     .word_known = 0,
     .lookups = Words{"Bob", "Bob", "z."}},
    // An unknown word before: accepted, unless it is of type 6 or the next
    // token begins with a sentence mark.
    {.line = __LINE__,
     .text = "abc. Bob",
     .tokens = {{.text = "abc.", .mark = -1, .flags = 0x1}, {.text = "Bob"}},
     .result = 1,
     .added = 4,
     .marks = {-1, 0},
     .word_known = 0,
     .lookups = Words{"Bob", "abc."}},
    {.line = __LINE__,
     .text = "abc. Bob",
     .tokens = {{.text = "abc.", .type = 6, .mark = -1, .flags = 0x1}, {.text = "Bob"}},
     .marks = {-1, 0},
     .word_known = 0},
    {.line = __LINE__,
     .text = "abc. ?",
     .tokens = {{.text = "abc.", .mark = -1, .flags = 0x1}, {.text = "?"}},
     .marks = {-1, 0},
     .word_known = 0},
    // An empty next token begins with no sentence mark.
    {.line = __LINE__,
     .text = "abc.",
     .tokens = {{.text = "abc.", .mark = -1, .flags = 0x1}, {.text = ""}},
     .result = 1,
     .added = 4,
     .marks = {-1, 0},
     .word_known = 0,
     .lookups = Words{"abc."}},
    // A control byte counts as changed by upper-casing (the tables map it
    // to NUL), so a TAB rejects like a small letter.
    {.line = __LINE__,
     .text = "abc.\t",
     .tokens = {{.text = "abc.", .mark = -1, .flags = 0x1}, {.text = "\t"}},
     .marks = {0, 0},
     .lookups = Words{"\t"}},
    // A known word before a known word.
    {.line = __LINE__,
     .text = "etc. Smith x",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "Smith"}, trailing_x},
     .marks = {0, 0, 1},
     .word_known = 1,
     .lookups = Words{"Smith", "etc.", "Smith"}},
    // A known word before an unknown one: a sentence mark goes on, aux_flag
    // accepts outside language 0, anything else rejects with word_known 1.
    {.line = __LINE__,
     .text = "etc. ?",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "?"}},
     .marks = {-1, 0},
     .word_known = 0,
     .lookups = Words{"etc.", "?"}},
    {.line = __LINE__,
     .text = "etc. Bob",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "Bob", .aux_flag = 1}},
     .result = 1,
     .added = 4,
     .marks = {-1, 0},
     .word_known = 0},
    {.line = __LINE__,
     .text = "etc. Bob",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "Bob", .aux_flag = 1}},
     .marks = {0, 0},
     .word_known = 1,
     .language = 0},
    {.line = __LINE__,
     .text = "etc. Bob x",
     .tokens = {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "Bob"}, trailing_x},
     .marks = {0, 0, 1},
     .word_known = 1,
     .lookups = Words{"Bob", "etc.", "Bob"}},
};

TEST(VerifySentenceEnd, WordProcedure) {
  for (const WalkCase& c : word_procedure_cases) run(c);
}

const std::string long_word(1500, 'a');

const WalkCase split_procedure_cases[] = {
    {.line = __LINE__,
     .text = "abc",
     .tokens = {{.text = "abc", .mark = -1, .flags = 0x2}},
     .marks = {-1},
     .lookups = Words{},
     .texts = {"abc"}},
    // Both parts known: the token ends at its full stop.
    {.line = __LINE__,
     .text = "end.The",
     .tokens = {{.text = "end.The", .mark = -1, .flags = 0x2}},
     .result = 1,
     .added = 4,
     .marks = {-1},
     .lookups = Words{"end", "The"},
     .texts = {"end"},
     .ends = {4}},
    {.line = __LINE__,
     .text = "xyz.Then",
     .tokens = {{.text = "xyz.Then", .mark = -1, .flags = 0x2}},
     .result = 1,
     .added = 4,
     .marks = {-1},
     .lookups = Words{"xyz", "Then"},
     .texts = {"xyz"},
     .ends = {4}},
    // The first part starts after the first full stop, the second after the
    // last one.
    {.line = __LINE__,
     .text = "a.b.c",
     .tokens = {{.text = "a.b.c", .mark = -1, .flags = 0x2}},
     .result = 1,
     .added = 4,
     .marks = {-1},
     .lookups = Words{"b", "c"},
     .texts = {"a.b"},
     .ends = {4}},
    // A full stop at the end: the second part is the next token, and the end
    // stays.
    {.line = __LINE__,
     .text = "abc. Then",
     .tokens = {{.text = "abc.", .mark = -1, .flags = 0x2}, {.text = "Then"}},
     .result = 1,
     .added = 4,
     .marks = {-1, 0},
     .lookups = Words{"abc", "Then"},
     .texts = {"abc", "Then"}},
    {.line = __LINE__,
     .text = "abc.",
     .tokens = {{.text = "abc.", .mark = -1, .flags = 0x2}},
     .marks = {-1},
     .lookups = Words{},
     .texts = {"abc"},
     .ends = {4}},
    // With a following token and a part after the stop, the end stays too.
    {.line = __LINE__,
     .text = "end.The so",
     .tokens = {{.text = "end.The", .mark = -1, .flags = 0x2}, {.text = "so"}},
     .result = 1,
     .added = 7,
     .marks = {-1, 0},
     .texts = {"end", "so"}},
    // Neither part decides: a space in the text lets the next token decide.
    {.line = __LINE__,
     .text = "abc.Bob x",
     .tokens = {{.text = "abc.Bob", .mark = -1, .flags = 0x2}, {.text = "x"}},
     .marks = {-1, 0},
     .lookups = Words{"abc", "Bob"}},
    {.line = __LINE__,
     .text = "a bc.Bob",
     .tokens = {{.text = "a bc.Bob", .mark = -1, .flags = 0x2}},
     .marks = {-1},
     .lookups = Words{"a bc", "Bob"},
     .texts = {"a bc"}},
    {.line = __LINE__,
     .text = "a bc.Bob then x",
     .tokens = {{.text = "a bc.Bob", .mark = -1, .flags = 0x2}, {.text = "then"}, trailing_x},
     .marks = {0, 0, 1}},
    {.line = __LINE__,
     .text = "a bc.Bob Xyz",
     .tokens = {{.text = "a bc.Bob", .mark = -1, .flags = 0x2}, {.text = "Xyz"}},
     .result = 1,
     .added = 8,
     .marks = {-1, 0}},
    {.line = __LINE__,
     .text = "a bc.Bob Xyz",
     .tokens = {{.text = "a bc.Bob", .type = 6, .mark = -1, .flags = 0x2}, {.text = "Xyz"}},
     .marks = {-1, 0}},
    // Parts longer than their buffers are cut to 1023 bytes for the tests.
    {.line = __LINE__,
     .text = long_word + ".B" + long_word,
     .tokens = {{.text = long_word + ".B" + long_word, .mark = -1, .flags = 0x2}},
     .marks = {-1},
     .lookups = Words{std::string(1023, 'a'), "B" + std::string(1022, 'a')},
     .texts = {long_word}},
};

TEST(VerifySentenceEnd, SplitProcedure) {
  for (const WalkCase& c : split_procedure_cases) run(c);
}

const WalkCase bracket_procedure_cases[] = {
    {.line = __LINE__,
     .text = ") Then",
     .tokens = {{.text = ")", .mark = -1, .flags = 0x4}, {.text = "Then", .type = 1}},
     .result = 1,
     .added = 1,
     .marks = {-1, 0},
     .lookups = Words{}},
    {.line = __LINE__,
     .text = ") x",
     .tokens = {{.text = ")", .mark = -1, .flags = 0x4}, trailing_x},
     .result = 1,
     .added = 3,
     .marks = {0, 1},
     .bracket_depth = 1},
    {.line = __LINE__,
     .text = ")Then",
     .tokens = {{.text = ")", .mark = -1, .flags = 0x4}, {.text = "Then", .type = 1}},
     .marks = {0, 0}},
    {.line = __LINE__,
     .text = ")42",
     .tokens = {{.text = ")", .mark = -1, .flags = 0x4}, {.text = "42", .type = 2}},
     .result = 1,
     .added = 1,
     .marks = {-1, 0}},
};

TEST(VerifySentenceEnd, BracketProcedure) {
  for (const WalkCase& c : bracket_procedure_cases) run(c);
}

// The result after the last token is that token's own: -1 for a mark-0
// token with info kind 2 or 6, else 0.
const WalkCase run_past_the_end_cases[] = {
    {.line = __LINE__,
     .text = "a b",
     .tokens = {{.text = "a", .mark = -1}, {.text = "b", .info = 6}},
     .result = -1,
     .marks = {-1, 0}},
    {.line = __LINE__,
     .text = "a b",
     .tokens = {{.text = "a", .mark = -1}, {.text = "b", .info = 2}},
     .result = -1,
     .marks = {-1, 0}},
    {.line = __LINE__,
     .text = "a b",
     .tokens = {{.text = "a", .mark = -1}, {.text = "b", .info = 3}},
     .marks = {-1, 0}},
    {.line = __LINE__,
     .text = "b c",
     .tokens = {{.text = "b", .info = 6}, {.text = "c"}},
     .marks = {0, 0}},
    {.line = __LINE__,
     .text = "b )",
     .tokens = {{.text = "b", .info = 6}, {.text = ")", .mark = -1, .flags = 0x4, .info = 6}},
     .marks = {0, 0},
     .bracket_depth = 1},
};

TEST(VerifySentenceEnd, ResultAfterTheLastToken) {
  for (const WalkCase& c : run_past_the_end_cases) run(c);
}

// The handle and the text of the tests below.
class VerifyText : public testing::Test {
 protected:
  VerifyText() {
    morph.others_unknown();
    morph.knows("Then", {.lemma = "then", .part_of_speech = 3});
    segmenter.tokenizer = handle.get();
    segmenter.length = length_before;
  }

  int verify(std::string& text) {
    return verify_sentence_end(text.data(), &segmenter, &word_known);
  }

  // "left." before a word; accepted when the word passes word test 1.
  void script_left(const std::string& tokenized, const std::string& word) {
    tok.on(tokenized,
           {{.text = "left", .type = 1}, {.text = ".", .mark = 1}, {.text = word, .type = 1}});
  }

  ScriptedTokenizer tok;
  ScriptedMorphology morph;
  int morph_object = 0;
  FakeTokenizerHandle handle{&morph_object};
  Segmenter segmenter{};
  int word_known = untouched;
};

TEST_F(VerifyText, NullTextOrHandleChangesNothing) {
  EXPECT_EQ(verify_sentence_end(nullptr, &segmenter, &word_known), 0);
  std::string text = "left.\nThen";
  EXPECT_EQ(verify_sentence_end(text.data(), nullptr, &word_known), 0);
  EXPECT_EQ(text, "left.\nThen");
  EXPECT_EQ(segmenter.length, length_before);
  EXPECT_TRUE(tok.calls().empty());
}

TEST_F(VerifyText, TokenizesThroughTheHandle) {
  script_left("left.Then", "Then");
  std::string text = "left.Then";
  EXPECT_EQ(verify(text), 1);
  ASSERT_EQ(tok.calls().size(), 1u);
  const TokenizeCall& call = tok.calls()[0];
  EXPECT_EQ(call.function, TokenizeCall::Function::process_string);
  EXPECT_EQ(call.handle, handle.get());
  EXPECT_EQ(call.text, "left.Then");
  EXPECT_EQ(call.options, 0);
  EXPECT_EQ(call.mode, 2);
}

// Without a tokenizer handle nothing is known, so only the token layout
// decides: here the space before the next word accepts.
TEST_F(VerifyText, TokenizesWithoutAHandleInTheSegmentersLanguage) {
  segmenter.tokenizer = nullptr;
  for (const int32_t language : {0, 1, 5}) {
    SCOPED_TRACE(language);
    segmenter.language = language;
    script_left("left. Then", "Then");
    std::string text = "left. Then";
    EXPECT_EQ(verify(text), 1);
    const TokenizeCall& call = tok.calls().back();
    EXPECT_EQ(call.function, TokenizeCall::Function::tokenize_char);
    EXPECT_EQ(call.handle, nullptr);
    EXPECT_EQ(call.text, "left. Then");
    EXPECT_EQ(call.options, 0);
    EXPECT_EQ(call.language, language);
    EXPECT_EQ(call.mode, 2);
  }
  EXPECT_EQ(morph.lookup_count(), 0u);
}

TEST_F(VerifyText, AcceptanceCountsTheLineFeedsAndRestoresTheText) {
  script_left("left.Then", "Then");
  std::string text = "left.\nThen";
  EXPECT_EQ(verify(text), 1);
  EXPECT_EQ(tok.calls()[0].text, "left.Then");
  EXPECT_EQ(segmenter.length, length_before + 5 + 1);
  EXPECT_EQ(text, "left.\nThen");

  // Every line feed counts, wherever it stood; carriage returns stay.
  tok.on("\rleft.\rThen", {{.text = "\r"},
                           {.text = "left", .type = 1},
                           {.text = ".", .mark = 1},
                           {.text = "\r"},
                           {.text = "Then", .type = 1}});
  segmenter.length = 0;
  text = "\n\r\nleft.\r\n\nThen\n";
  EXPECT_EQ(verify(text), 1);
  EXPECT_EQ(tok.calls()[1].text, "\rleft.\rThen");
  EXPECT_EQ(segmenter.length, 6 + 5);
  EXPECT_EQ(text, "\n\r\nleft.\r\n\nThen\n");
}

// A long text comes back whole too, so that what the caller gives back to
// the scanner is what was there.
TEST_F(VerifyText, AcceptanceRestoresALongText) {
  const std::string tail(1200, 'x');
  script_left("left.Then " + tail, "Then");
  std::string text = "left.\nThen " + tail;
  ASSERT_GE(text.size(), 1024u);
  EXPECT_EQ(verify(text), 1);
  EXPECT_EQ(segmenter.length, length_before + 5 + 1);
  EXPECT_EQ(text, "left.\nThen " + tail);
}

TEST_F(VerifyText, WithoutAcceptanceTheLineFeedsStayRemoved) {
  script_left("left.Bob", "Bob");
  std::string text = "left.\nBob";
  EXPECT_EQ(verify(text), 0);
  EXPECT_EQ(segmenter.length, length_before);
  EXPECT_EQ(std::string(text.c_str()), "left.Bob");
  EXPECT_EQ(tok.last_marks(), (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(VerifyText, FailedTokenizingGivesZero) {
  for (const int32_t failure : {1, -1}) {
    tok.fail("left.Then", failure);
    std::string text = "left.\nThen";
    EXPECT_EQ(verify(text), 0);
    EXPECT_EQ(std::string(text.c_str()), "left.Then");
  }
  tok.no_list("left.Then");
  std::string text = "left.Then";
  EXPECT_EQ(verify(text), 0);

  segmenter.tokenizer = nullptr;
  tok.fail("left.Then");
  EXPECT_EQ(verify(text), 0);
  EXPECT_EQ(tok.calls().size(), 4u);
  EXPECT_EQ(tok.lists_handed_out(), 0);
  EXPECT_EQ(segmenter.length, length_before);
  EXPECT_EQ(word_known, untouched);
}

TEST_F(VerifyText, EmptyListIsFreedAndGivesZero) {
  for (void* tokenizer : {handle.get(), static_cast<void*>(nullptr)}) {
    segmenter.tokenizer = tokenizer;
    tok.on("left.Then", {});
    std::string text = "left.Then";
    EXPECT_EQ(verify(text), 0);
  }
  EXPECT_EQ(tok.lists_handed_out(), 2);
  EXPECT_EQ(tok.lists_outstanding(), 0);
  EXPECT_EQ(segmenter.length, length_before);
}

TEST_F(VerifyText, NullWordKnownIsAllowed) {
  tok.on("etc. Bob", {{.text = "etc.", .mark = -1, .flags = 0x1}, {.text = "Bob"}});
  std::string text = "etc. Bob";
  EXPECT_EQ(verify_sentence_end(text.data(), &segmenter, nullptr), 1);
}

}  // namespace
