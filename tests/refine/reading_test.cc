// The layer reads only the stretches around its candidates; reading every
// paragraph whole must give the same ends, reasons and removals. Held to
// each other over real text of every language with lists (the accuracy
// sets, hard-wrapped books), over generated text dense with the shapes the
// refinements look at, and through a stream in pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "refine/stream.h"
#include "tests/refine/refine_fixture.h"

namespace {

using refine::LineBreaks;
using refine::Refiner;

std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Ends and removals with their reasons, readable in a failure.
std::string described(const refine::Result& result) {
  std::string out;
  for (const refine::End& end : result.ends)
    out += std::to_string(end.offset) + ":" + refine::reason_name(end.reason) + " ";
  out += "| removed ";
  for (const refine::Removal& removal : result.removed)
    out += std::to_string(removal.offset) + ":" + refine::reason_name(removal.reason) + " ";
  return out;
}

// The first paragraph where the two readings differ, with its text.
std::string first_difference(const std::string& text, const refine::Result& around,
                             const refine::Result& whole) {
  size_t k = 0;
  while (k < around.ends.size() && k < whole.ends.size() && around.ends[k] == whole.ends[k]) ++k;
  const int32_t at = k < around.ends.size()  ? around.ends[k].offset
                     : k < whole.ends.size() ? whole.ends[k].offset
                                             : 0;
  const size_t from = static_cast<size_t>(std::max(0, at - 160));
  return text.substr(from, 240);
}

class Readings {
 public:
  explicit Readings(int32_t language)
      : layer_(language),
        session_(language, 0),
        whole_(language, session_.tokenizer(), session_.morph(),
               Refiner::Reading::whole_paragraphs) {}

  // Holds the two readings to each other over `text` under every policy.
  void check(const std::string& text) {
    const std::vector<int32_t> faithful = layer_.faithful(text);
    for (const LineBreaks policy : {LineBreaks::never, LineBreaks::always, LineBreaks::automatic})
      for (const bool complete : {true, false}) {
        refine::Result around;
        refine::Result whole;
        layer_.refiner().refine(text, faithful, policy, complete, &around);
        whole_.refine(text, faithful, policy, complete, &whole);
        const std::string a = described(around);
        const std::string w = described(whole);
        EXPECT_EQ(a, w) << "policy " << static_cast<int>(policy) << (complete ? "" : ", open")
                        << " near: " << first_difference(text, around, whole);
        EXPECT_EQ(around.settled, whole.settled);
        EXPECT_EQ(around.released, whole.released);
        if (a != w) return;  // one text's difference is enough to read
      }
  }

  refine_test::Layer& layer() { return layer_; }
  const Refiner& whole() const { return whole_; }

 private:
  refine_test::Layer layer_;
  HostSession session_;
  Refiner whole_;
};

TEST(RefineReading, AroundCandidatesGivesWhatWholeParagraphsGiveOnRealText) {
  struct Set {
    int32_t language;
    const char* path;
  };
  const std::string accuracy = SEG_ACCURACY_DATA_DIR;
  const std::string samples = SEG_SAMPLE_DIR;
  const Set sets[] = {
      {1, "/en_ewt-dev-para.txt"},
      {1, "/en_ewt-dev-inline.txt"},
      {1, "/wrapped-en.txt"},
      {0, "/de_gsd-dev-para.txt"},
      {0, "/wrapped-de.txt"},
      {25971, "/es_gsd-dev-para.txt"},
      {26226, "/fr_gsd-dev-para.txt"},
      {26996, "/it_parlamint-dev-para.txt"},
      {28268, "/nl_alpino-dev-para.txt"},
      {28268, "/nl_alpino-dev-inline.txt"},
      {28788, "/pt_bosque-dev-para.txt"},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.path);
    const std::string text = file_bytes(accuracy + set.path);
    ASSERT_FALSE(text.empty());
    Readings(set.language).check(text);
  }
  for (const int32_t language : {0, 1}) {
    const std::string text =
        file_bytes(samples + (language == 0 ? "/sample-de.txt" : "/sample-en.txt"));
    ASSERT_FALSE(text.empty());
    Readings(language).check(text);
  }
}

// Words, abbreviations, initials, numbers, labels, quotations, brackets and
// marks of each language in random order, with blanks and line breaks of
// every kind between them, and sometimes glued together.
std::string generated(std::mt19937& random, int32_t language) {
  static const char* const common[] = {
      "the",        "The",    "a",           "of",   "and",        "He",     "It",     "May",
      "Peter",      "W.",     "A.",          "B.",   "I.",         "U.S.",   "Mr.",    "Dr.",
      "Rep.",       "Corp.",  "Inc.",        "Co.",  "KG",         "Cos.",   "etc.",   "p.m.",
      "e.g.",       "No.",    "1.",          "2.",   "3.",         "1.)",    "2.)",    "a.",
      "b.",         "C.",     "iv.",         "1.2.", "8.",         "100.",   "52.",    "$",
      "\x80",       "5",      "1,000",       "3.5",  "word",       "city.",  "left",   "Army",
      ").",         ")",      "(",           "\"",   "\x93",       "\x94",   "'",      "\x84",
      "\xBB",       "\xAB",   ".",           "!",    "?",          "...",    ",",      ";",
      ":",          "-",      ":)",          "\x95", "08/16/2000", "03:48",  "PM",     "don't",
      "well-known", "for",    "How",         "You",  "Hill",       "Calif.", "\"Site", "\x93we",
      "made!",      "great!", "interested.", "jill", "then",       "it's",
  };
  static const char* const german[] = {
      "ihren", "Geburtstag", "Golf", "Er",  "Von",  "Autobahn", "zum",  "resp.", "für",
      "z.",    "B.",         "u.",   "a.",  "d.",   "R.",       "i.",   "Bio.",  "Hauptstr.",
      "der",   "die",        "Sie",  "und", "XIV.", "3.10.",    "Mio.", "ca.",   "vgl.",
  };
  // What the ends without a full stop look at: semicolons and colons before
  // capitals, small words, names, acronyms and quotations, short
  // capitalised articles after a word, and the marks that only open or only
  // close a quotation.
  static const char* const romance[] = {
      ";",     ":",     "; La", ": \xabVamos", "\xab",       "\xbb",      "\xabO",    "plano.\xbb",
      "O",     "A",     "Os",   "As",          "La",         "El",        "Il",       "Le",
      "Les",   "Nello", "Se",   "non",         "sono",       "se",        "ci",       "ha",
      "Pedro", "Roma",  "ONU",  "EU",          "\xbfQu\xe9", "\xa1Vamos", "e",        "y",
      "de",    "do",    "casa", "rio",         "1990",       "10:30",     "http://x", "Mulher",
  };
  // Plain prose between them, so that most of a paragraph goes unread and the
  // stretches around the shapes stand apart, or at times run together.
  static const char* const plain[] = {"the", "of",   "and", "house", "went",   "she",
                                      "to",  "city", "He",  "They",  "little", "over"};
  static const char* const gaps[] = {" ", " ", " ", " ", "\n", "  ", " \n ", "\t", ""};
  std::string text;
  const size_t words = 20 + random() % 400;
  const unsigned density = 2 + random() % 12;  // one shape in this many words
  for (size_t k = 0; k < words; ++k) {
    if (random() % density != 0) {
      text += plain[random() % std::size(plain)];
    } else if (language == 0 && random() % 3 == 0) {
      text += german[random() % std::size(german)];
    } else if (language > 1 && random() % 2 == 0) {
      text += romance[random() % std::size(romance)];
    } else {
      text += common[random() % std::size(common)];
    }
    text += random() % 60 == 0 ? "\n\n" : gaps[random() % std::size(gaps)];
  }
  return text;
}

TEST(RefineReading, AroundCandidatesGivesWhatWholeParagraphsGiveOnGeneratedText) {
  // English, German, Spanish, French, Italian, Portuguese.
  for (const int32_t language : {1, 0, 25971, 26226, 26996, 28788}) {
    SCOPED_TRACE(language);
    Readings readings(language);
    std::mt19937 random(static_cast<unsigned>(27 + language));
    for (int round = 0; round < 400 && !testing::Test::HasFailure(); ++round)
      readings.check(generated(random, language));
  }
}

TEST(RefineReading, AStreamInPiecesGivesWhatWholeParagraphsGive) {
  Readings readings(1);
  std::mt19937 random(29);
  std::string text = file_bytes(std::string(SEG_SAMPLE_DIR) + "/sample-en.txt");
  for (int k = 0; k < 30; ++k) text += generated(random, 1) + "\n\n";
  const std::vector<int32_t> faithful = readings.layer().faithful(text);
  const auto size = static_cast<int64_t>(text.size());
  for (const LineBreaks policy : {LineBreaks::never, LineBreaks::automatic}) {
    refine::Result whole;
    readings.whole().refine(text, faithful, policy, true, &whole);
    refine::Stream stream(readings.layer().refiner(), policy);
    std::vector<refine::StreamEnd> got;
    size_t given = 0;
    for (int64_t at = 0; at < size;) {
      at = std::min<int64_t>(size, at + 1 + random() % 900);
      refine_test::feed(stream, text, faithful, &given, at, &got);
    }
    EXPECT_EQ(got, refine_test::stream_ends(whole));
  }
}

}  // namespace
