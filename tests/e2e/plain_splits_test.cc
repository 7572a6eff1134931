// Short English and German texts whose sentences no reader would dispute,
// through the shipped library with our tokenizer and morphology: a fault in
// any layer (rules, actions, verification, word tests, the outside
// libraries) moves a boundary here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"
#include "tools/common/host_session.h"

namespace {

// The language numbers that the session and the create functions take.
constexpr int32_t german = 0;
constexpr int32_t english = 1;

// The line is that of the case in this table, which the trace prints on failure. Sentences are
// compared without outer blanks, but a line feed inside one has to be there.
struct SplitCase {
  int line;
  int32_t language;
  int32_t line_mode;
  std::string text;
  std::vector<std::string> sentences;  // without the blanks around them
};

// Cuts blanks from both ends and NULs from the back only. Text that is all blanks comes back
// empty, which sentences_at relies on to drop it. The result is a copy and doesn't depend on the
// text viewed.
std::string trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (blank(text.back()) || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

// The sentences between the ends, and the rest of the text after the last.
std::vector<std::string> sentences_at(const std::string& text, const std::vector<int32_t>& ends) {
  // Ends are offsets just past a sentence, in rising order. For "He left. Then she came." an end
  // of 9 cuts off "He left. ", trimmed to "He left.", and the rest from offset 9 is the second
  // sentence.
  std::vector<std::string> sentences;
  size_t from = 0;
  for (const int32_t end : ends) {
    // An end may count the closing NUL and so be one more than the size. Without the limit, from
    // would pass the size and the substr after the loop would throw.
    const size_t to = std::min(static_cast<size_t>(end), text.size());
    sentences.push_back(trimmed(std::string_view(text).substr(from, to - from)));
    from = to;
  }
  sentences.push_back(trimmed(std::string_view(text).substr(from)));
  // The rest is empty when the last end reaches the end of the text, and a piece of blanks alone
  // is empty after trimming. Neither counts as a sentence, so two ends with only blanks between
  // them compare like one.
  std::erase(sentences, std::string());
  return sentences;
}

// Texts are single bytes, with German letters and quotes written as hex escapes. Such an escape
// takes in every hex digit that follows, so the literal is split between \xfc and "de"; before
// "ller" no split is needed. "one line\nanother line" stands here twice: with line mode 1 the line
// feed ends a sentence, with 0 it doesn't. New cases need __LINE__ first, or a failure can't be
// traced to them.
const SplitCase cases[] = {
    {__LINE__,
     english,
     0,
     "Mr. Smith went to Washington. He arrived on Monday.",
     {"Mr. Smith went to Washington.", "He arrived on Monday."}},
    {__LINE__,
     english,
     0,
     "J. R. R. Tolkien wrote books. They sold well.",
     {"J. R. R. Tolkien wrote books.", "They sold well."}},
    {__LINE__, english, 0, "A. B. Smith said so. He knew.", {"A. B. Smith said so.", "He knew."}},
    {__LINE__,
     english,
     0,
     "He met Dr. Brown at 5 p.m. on Friday. It rained.",
     {"He met Dr. Brown at 5 p.m. on Friday.", "It rained."}},
    {__LINE__,
     english,
     0,
     "Use tools, e.g. hammers. They help.",
     {"Use tools, e.g. hammers.", "They help."}},
    {__LINE__,
     english,
     0,
     "The U.S. Army came. It was late.",
     {"The U.S. Army came.", "It was late."}},
    {__LINE__,
     english,
     0,
     "\"Stop!\" she said. Then she left.",
     {"\"Stop!\" she said.", "Then she left."}},
    {__LINE__,
     english,
     0,
     "She said \"no.\" Then she left.",
     {"She said \"no.\"", "Then she left."}},
    {__LINE__, english, 0, "He said 'yes.' Then he left.", {"He said 'yes.'", "Then he left."}},
    {__LINE__,
     english,
     0,
     "He left (quietly). Then she came.",
     {"He left (quietly).", "Then she came."}},
    {__LINE__, english, 0, "(This is all.) Next one.", {"(This is all.)", "Next one."}},
    {__LINE__,
     english,
     0,
     "It costs 3.50 dollars. That is cheap.",
     {"It costs 3.50 dollars.", "That is cheap."}},
    {__LINE__, english, 0, "Version 2.5.1 is out. Try it.", {"Version 2.5.1 is out.", "Try it."}},
    {__LINE__, english, 0, "It was 1999. Then came 2000.", {"It was 1999.", "Then came 2000."}},
    {__LINE__,
     english,
     0,
     "What now? Nobody knew! We waited.",
     {"What now?", "Nobody knew!", "We waited."}},
    {__LINE__,
     english,
     0,
     "Wait... what happened? Nothing.",
     {"Wait... what happened?", "Nothing."}},
    {__LINE__, english, 0, "I am here. I will stay.", {"I am here.", "I will stay."}},
    {__LINE__,
     english,
     0,
     "This is a\nlong sentence. Next one.",
     {"This is a\nlong sentence.", "Next one."}},
    {__LINE__, english, 0, "Hello world.\nThis is new.", {"Hello world.", "This is new."}},
    {__LINE__, english, 0, "First line\n\nSecond paragraph.", {"First line", "Second paragraph."}},
    {__LINE__, english, 1, "one line\nanother line", {"one line", "another line"}},
    {__LINE__, english, 0, "one line\nanother line", {"one line\nanother line"}},
    {__LINE__,
     german,
     0,
     "Das ist z.B. ein Test. Er ist kurz.",
     {"Das ist z.B. ein Test.", "Er ist kurz."}},
    {__LINE__,
     german,
     0,
     "Am 3. Oktober war Feiertag. Alle ruhten.",
     {"Am 3. Oktober war Feiertag.", "Alle ruhten."}},
    {__LINE__,
     german,
     0,
     "Ich sah den 2. Weltkrieg. Er war schlimm.",
     {"Ich sah den 2. Weltkrieg.", "Er war schlimm."}},
    {__LINE__,
     german,
     0,
     "Herr Dr. M\xfcller kam. Er war m\xfc"
     "de.",
     {"Herr Dr. M\xfcller kam.",
      "Er war m\xfc"
      "de."}},
    {__LINE__,
     german,
     0,
     "Er sagte: \x84Komm her!\x93 Dann ging er.",
     {"Er sagte: \x84Komm her!\x93", "Dann ging er."}},
    {__LINE__,
     german,
     0,
     "Es kostet 3,50 Euro. Das ist billig.",
     {"Es kostet 3,50 Euro.", "Das ist billig."}},
    {__LINE__,
     german,
     0,
     "Wir lasen Kap. 3 bis S. 140. Danach ruhten wir.",
     {"Wir lasen Kap. 3 bis S. 140.", "Danach ruhten wir."}},
    // A German number of one or two digits with its full stop is an
    // ordinal or a list item's number: the item stays whole.
    {__LINE__,
     german,
     0,
     "Die Liste:\n1. Das erste\n2. Das zweite",
     {"Die Liste:\n1. Das erste\n2. Das zweite"}},
    {__LINE__, german, 1, "Erste Zeile\nzweite Zeile", {"Erste Zeile", "zweite Zeile"}},
};

// Compares trimmed sentences rather than offsets, so it leaves open on which side of the blanks
// between two sentences an end falls.
TEST(PlainSplits, EnglishAndGermanTextsEndWhereAReaderWould) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new session for every case, since language and line mode are fixed when it is made, and no
    // case can then affect the next.
    HostSession session(c.language, c.line_mode);
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(sentences_at(c.text, session.segment(c.text)), c.sentences);
  }
}

// A host that asks sentence by sentence, without a callback, gets the same
// boundaries as one that takes every report of one scan.
TEST(PlainSplits, WithoutCallbackTheWalkFindsTheSameSentences) {
  // Here the offsets themselves are compared, so unlike in the test above, a boundary that moves
  // across a blank fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    HostSession session(c.language, c.line_mode);
    ASSERT_TRUE(session.ok());
    std::vector<int32_t> ends = session.segment(c.text);
    // The callback's ends leave out the last sentence, which the walk does report. A text of 23
    // bytes adds 24 here, one past its NUL.
    ends.push_back(static_cast<int32_t>(c.text.size()) + 1);  // the rest, with its NUL

    void* tokenizer = qa_tokenizer_create(c.language);
    void* morph = qal_morph_create(c.language);
    // With no callback the segmenter hands back one sentence per call, through start and end.
    Segmenter* walker = init_segmenter(c.language, 0, c.line_mode, nullptr);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(segmenter_use_tokenizer(walker, tokenizer), 0);
    EXPECT_EQ(segmenter_use_morph(walker, morph), 0);
    std::vector<int32_t> walked;
    int32_t start = 0;
    int32_t end = 0;
    // Each end found is the next position asked for. The walk stops at a result other than 1, or
    // at an end that doesn't lie beyond the position, without which a call that makes no headway
    // would repeat for ever.
    for (int32_t position = 0;
         segmentation(c.text.c_str(), position, walker, &start, &end) == 1 && end > position;
         position = end) {
      walked.push_back(end);
    }
    // The walker was given the other two handles, so it goes before them.
    deinit_segmenter(walker);
    qal_morph_destroy(morph);
    qa_tokenizer_destroy(tokenizer);
    // Equal vectors mean the same ends in the same order, with none missed or found twice.
    EXPECT_EQ(walked, ends);
  }
}

}  // namespace
