// segtext_segment_parallel and segtext_segment_batch: on any number of
// threads, what segtext_segment gives, errors and stops included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/text/text_helpers.h"

namespace {

using text_test::long_utf8;

using text_test::options;
using text_test::Spans;

// Runs the same text through a one-thread segmenter and through the parallel or batch call, and
// compares everything the caller can see: the spans, the status and the offset of a fault.
// one_thread gives the reference, parallel and batch give the result under test, and the callbacks
// gather spans and can ask for a stop after a set number. The texts are built large, or with NULs,
// faults and empty lines at chosen places, so that the work is really divided and the joins are
// put to the test.
struct Outcome {
  Spans spans;
  int32_t status = SEGTEXT_OK;
  int64_t offset = -1;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// GoogleTest finds this by its name and calls it when a comparison fails. It prints the number of
// spans instead of thousands of pairs, so two outcomes that differ only in where their spans lie
// print alike.
void PrintTo(const Outcome& o, std::ostream* out) {
  *out << o.spans.size() << " spans, status " << o.status << ", offset " << o.offset;
}

// Collects spans, and stops after `stop_after` of them.
struct Collected {
  Spans spans;
  size_t stop_after = SIZE_MAX;
};

// The span is stored before the count is checked, so a stop_after of 1 keeps one span and then
// stops. A nonzero return is what asks the library to stop.
int collect_until(void* data, int64_t start, int64_t end) {
  auto* collected = static_cast<Collected*>(data);
  collected->spans.emplace_back(start, end);
  return collected->spans.size() >= collected->stop_after ? 1 : 0;
}

// Makes a new segmenter for each call, so no state passes from one reference run to the next.
// Spans that came before an error or a stop are kept, since the parallel call has to deliver those
// as well.
Outcome one_thread(segtext_language* language, const std::string& text, const segtext_options& o,
                   size_t stop_after = SIZE_MAX) {
  segtext_segmenter* segmenter = nullptr;
  Outcome out;
  segtext_error error{};
  out.status = segtext_segmenter_create(language, &o, &segmenter, &error);
  Collected collected{{}, stop_after};
  if (out.status == SEGTEXT_OK)
    out.status =
        segtext_segment(segmenter, text.data(), text.size(), collect_until, &collected, &error);
  segtext_segmenter_destroy(segmenter);
  out.spans = collected.spans;
  out.offset = error.offset;
  return out;
}

Outcome parallel(segtext_language* language, const std::string& text, const segtext_options& o,
                 unsigned threads, size_t stop_after = SIZE_MAX) {
  Outcome out;
  segtext_error error{};
  Collected collected{{}, stop_after};
  out.status = segtext_segment_parallel(language, &o, text.data(), text.size(), threads,
                                        collect_until, &collected, &error);
  // Checked here because Outcome does not carry error.status: it has to match the returned status
  // on success as well as on failure.
  EXPECT_EQ(error.status, out.status);
  out.spans = collected.spans;
  out.offset = error.offset;
  return out;
}

TEST(Threads, SegmentParallelGivesTheSpansOfSegtextSegment) {
  const text_test::Language english("en");
  const text_test::Language german("de");
  ASSERT_NE(english.get(), nullptr);
  ASSERT_NE(german.get(), nullptr);
  const std::string en = long_utf8(SEG_SAMPLE_DIR "/sample-en.txt", 24);
  const std::string de = long_utf8(SEG_SAMPLE_DIR "/sample-de.txt", 12);
  std::string with_nuls = en;
  for (size_t at : {size_t{1000}, size_t{150000}, size_t{150001}, en.size() / 2})
    with_nuls[at] = '\0';
  // NULs past the first 8 MiB, which are searched for on the threads.
  std::string far_nuls;
  while (far_nuls.size() < (size_t{11} << 20)) far_nuls += en;
  for (size_t at :
       {(size_t{8} << 20) + 1000, size_t{9} << 20, (size_t{9} << 20) + 1, far_nuls.size() - 1000})
    far_nuls[at] = '\0';
  std::string cp1252;
  while (cp1252.size() < 300000) cp1252 += text_test::file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  struct Case {
    const char* name;
    segtext_language* language;
    const std::string* text;
    segtext_options options;
  } cases[] = {
      {"English bytes", english.get(), &en, options()},
      {"English code points", english.get(), &en, options(SEGTEXT_UTF8, SEGTEXT_CODE_POINTS)},
      {"English UTF-16", english.get(), &en, options(SEGTEXT_UTF8, SEGTEXT_UTF16)},
      {"English line mode", english.get(), &en, options(SEGTEXT_UTF8, SEGTEXT_BYTES, true)},
      {"German", german.get(), &de, options()},
      {"NUL bytes inside", english.get(), &with_nuls, options()},
      {"NUL bytes far in", english.get(), &far_nuls, text_test::exact(options())},
      {"Windows-1252", english.get(), &cp1252, options(SEGTEXT_CP1252)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome expected = one_thread(c.language, *c.text, c.options);
    ASSERT_EQ(expected.status, SEGTEXT_OK);
    // Guards against an empty comparison: with few spans, equal outcomes would say little about
    // the joins between threads.
    ASSERT_GT(expected.spans.size(), 1000u);
    // A thread count of 0 is a valid argument too and must give the same spans.
    for (unsigned threads : {1u, 2u, 5u, 8u, 0u})
      EXPECT_EQ(parallel(c.language, *c.text, c.options, threads), expected)
          << threads << " threads";
  }
}

// The refinement of a long text is shared out at empty lines: the chunks
// must join to what one stream over the text gives, whatever the empty lines
// look like, in every line-break mode.
TEST(Threads, SegmentParallelRefinesLongTextsAsOneThreadDoes) {
  const text_test::Language english("en");
  const text_test::Language german("de");
  ASSERT_NE(english.get(), nullptr);
  ASSERT_NE(german.get(), nullptr);
  const std::string en = long_utf8(SEG_SAMPLE_DIR "/sample-en.txt", 160);
  // (long_utf8 starts its copies at byte offsets, which more than a dozen
  // German copies would put inside a character.)
  const std::string de_copies = long_utf8(SEG_SAMPLE_DIR "/sample-de.txt", 12);
  std::string de;
  while (de.size() < (size_t{7} << 19)) de += de_copies;
  // One line after another, no empty line anywhere: nowhere to cut. (From
  // the sample itself: some of long_utf8's extras leave nothing when the
  // text is converted.)
  const std::string prose =
      text_test::cp1252_to_utf8(text_test::file_bytes(SEG_SAMPLE_DIR "/sample-en.txt"));
  std::string lines;
  while (lines.size() < (size_t{7} << 19))
    for (size_t at = 0; at < prose.size();) {
      // The end is one past the line feed, or the end of the text if the last line has none. For
      // "a\n\nb" the lines end at 2, 3 and 4; the second is blank and left out, which gives
      // "a\nb".
      const size_t end = std::min(prose.find('\n', at), prose.size() - 1) + 1;
      // The search runs on past the line, so a blank line finds a character at or after end, or
      // npos, and both fail the comparison.
      if (prose.find_first_not_of(" \t\r\n", at) < end) lines.append(prose, at, end - at);
      at = end;
    }
  // Rare empty lines of every form, one of them near a share's start,
  // around long paragraphs that the refinement cuts at its cap.
  std::string sparse = lines;
  const char* const empty_lines[] = {"\n \t\r\n", "\n\n\n", "\n\r\n", "\n\n"};
  for (size_t k = 0; k < std::size(empty_lines); ++k) {
    // The places lie near the fifths of the growing text, moved on by k * 7919 bytes. For
    // 3,700,000 bytes the first is 740000; its 5 bytes make the next 740001 * 2 + 7919 = 1487921.
    // The loop below then steps over UTF-8 continuation bytes, as an insertion there would split a
    // character.
    size_t at = sparse.size() / 5 * (k + 1) + k * 7919;
    while ((static_cast<unsigned char>(sparse[at]) & 0xC0) == 0x80) ++at;
    sparse.insert(at, empty_lines[k]);
  }
  sparse.insert(sparse.size() / 2, "\n\n");
  struct Case {
    const char* name;
    segtext_language* language;
    const std::string* text;
  } cases[] = {
      {"English paragraphs", english.get(), &en},
      {"German paragraphs", german.get(), &de},
      {"no empty line", english.get(), &lines},
      {"rare empty lines", english.get(), &sparse},
  };
  for (const Case& c : cases) {
    // The texts above are filled to at least 7 << 19 bytes, 3.5 MiB, or come from long_utf8. This
    // makes the test fail, and not quietly lose its purpose, if a sample shrinks.
    ASSERT_GT(c.text->size(), size_t{3} << 20);
    for (int32_t breaks :
         {SEGTEXT_LINE_BREAKS_NEVER, SEGTEXT_LINE_BREAKS_ALWAYS, SEGTEXT_LINE_BREAKS_AUTO}) {
      SCOPED_TRACE(std::string(c.name) + ", line breaks " + std::to_string(breaks));
      segtext_options o = options();
      o.line_breaks = breaks;
      const Outcome expected = one_thread(c.language, *c.text, o);
      ASSERT_EQ(expected.status, SEGTEXT_OK);
      for (unsigned threads : {2u, 8u})
        EXPECT_EQ(parallel(c.language, *c.text, o, threads), expected) << threads << " threads";
    }
  }
}

TEST(Threads, SegmentParallelGivesTheSentencesBeforeInvalidUtf8) {
  // Past 2 MB the part before the fault is itself run on the threads.
  const text_test::Language english("en");
  ASSERT_NE(english.get(), nullptr);
  const std::string en = long_utf8(SEG_SAMPLE_DIR "/sample-en.txt", 110);
  ASSERT_GT(en.size(), size_t{2} << 20);
  // The first fault leaves only a short part before it; the second leaves more than 2,000,000
  // bytes, as the text is over 2 MiB. The loop below moves the fault to the first byte of a
  // character, so that no cut character comes before it and the expected offset is exact.
  for (size_t fault : {size_t{300000}, en.size() - 5000}) {
    std::string text = en;
    while ((static_cast<unsigned char>(text[fault]) & 0xC0) == 0x80) ++fault;
    // 0xFF occurs nowhere in valid UTF-8.
    text[fault] = '\xFF';
    for (int32_t invalid : {SEGTEXT_INVALID_ERROR, SEGTEXT_INVALID_REPLACE}) {
      SCOPED_TRACE("fault at " + std::to_string(fault) + (invalid ? " replaced" : ""));
      const segtext_options o = options(SEGTEXT_UTF8, SEGTEXT_BYTES, false, invalid);
      const Outcome expected = one_thread(english.get(), text, o);
      // Relies on SEGTEXT_INVALID_ERROR being 0 and SEGTEXT_INVALID_REPLACE not.
      EXPECT_EQ(expected.status, invalid ? SEGTEXT_OK : SEGTEXT_INVALID_UTF8);
      for (unsigned threads : {3u, 8u})
        EXPECT_EQ(parallel(english.get(), text, o, threads), expected) << threads << " threads";
    }
  }
}

TEST(Threads, SegmentParallelStopsWhenTheCallbackSaysSo) {
  const text_test::Language english("en");
  ASSERT_NE(english.get(), nullptr);
  const std::string en = long_utf8(SEG_SAMPLE_DIR "/sample-en.txt", 16);
  // The text needs at least 2000 sentences, or the reference run would end before the callback
  // stops it.
  for (size_t stop_after : {size_t{1}, size_t{2000}}) {
    const Outcome expected = one_thread(english.get(), en, options(), stop_after);
    EXPECT_EQ(expected.status, SEGTEXT_STOPPED);
    EXPECT_EQ(parallel(english.get(), en, options(), 4, stop_after), expected);
  }
}

// A batch into one list per text; the status, the failing text and the
// offset in it.
struct BatchOutcome {
  std::vector<Spans> spans;
  int32_t status = SEGTEXT_OK;
  int64_t index = -1;
  int64_t offset = -1;
  size_t stop_after = SIZE_MAX;
  size_t seen = 0;
  // Leaves out stop_after and seen, which only steer the callback, so an expected outcome put
  // together by hand need not set them.
  friend bool operator==(const BatchOutcome& a, const BatchOutcome& b) {
    return a.spans == b.spans && a.status == b.status && a.index == b.index && a.offset == b.offset;
  }
};

int collect_batch(void* data, size_t index, int64_t start, int64_t end) {
  auto* out = static_cast<BatchOutcome*>(data);
  // at() throws for an index outside the list, so spans must have one entry per text before the
  // call.
  out->spans.at(index).emplace_back(start, end);
  // Counts over the whole batch, not per text.
  return ++out->seen >= out->stop_after ? 1 : 0;
}

BatchOutcome batch(segtext_language* language, const std::vector<std::string>& texts,
                   unsigned threads, size_t stop_after = SIZE_MAX) {
  std::vector<segtext_text> list;
  // The entries only point into texts, which must stay unchanged until the batch call returns.
  for (const std::string& text : texts) list.push_back({text.data(), text.size()});
  BatchOutcome out;
  out.spans.resize(texts.size());
  out.stop_after = stop_after;
  const segtext_options o = options();
  segtext_error error{};
  out.status = segtext_segment_batch(language, &o, list.data(), list.size(), threads, collect_batch,
                                     &out, &error);
  out.index = error.index;
  out.offset = error.offset;
  return out;
}

TEST(Threads, BatchGivesEachTextWhatSegtextSegmentGives) {
  const text_test::Language english("en");
  ASSERT_NE(english.get(), nullptr);
  const std::string prose =
      text_test::cp1252_to_utf8(text_test::file_bytes(SEG_SAMPLE_DIR "/sample-en.txt"));
  std::vector<std::string> texts;
  std::mt19937 random(3);
  // Moves an offset forward to the next start of a character, or leaves it at or past the end of
  // the text. It never moves back, so in the loop below to is not less than from, and substr cuts
  // off what reaches past the end.
  const auto character_start = [&](size_t at) {
    while (at < prose.size() && (static_cast<unsigned char>(prose[at]) & 0xC0) == 0x80) ++at;
    return at;
  };
  for (int k = 0; k < 60; ++k) {
    const size_t from = character_start(random() % prose.size());
    const size_t to = character_start(from + random() % 5000);
    texts.push_back(prose.substr(from, to - from));
  }
  texts.push_back("");
  texts.push_back(prose + prose);
  // Keeps the default index and offset of -1, so a batch that succeeds has to report -1 for both.
  BatchOutcome expected;
  for (const std::string& text : texts) {
    const Outcome one = one_thread(english.get(), text, options());
    expected.spans.push_back(one.spans);
  }
  // And a text with invalid UTF-8 in the middle of the batch: the texts
  // before it, its sentences before the fault, then its index and offset.
  std::vector<std::string> failing = texts;
  // \xC3 opens a two-byte character and "(" cannot continue it. The cuts on both sides lie at
  // character starts, so this is the first fault in the text.
  failing[30] =
      prose.substr(0, character_start(3000)) + "\xC3(" + prose.substr(character_start(3000), 2000);
  BatchOutcome failed;
  for (size_t k = 0; k < failing.size(); ++k) {
    const Outcome one = one_thread(english.get(), failing[k], options());
    // The texts after the failing one must stay empty, even if another thread has already worked
    // on them.
    failed.spans.push_back(k <= 30 ? one.spans : Spans{});
    if (k == 30) {
      ASSERT_EQ(one.status, SEGTEXT_INVALID_UTF8);
      failed.status = one.status;
      failed.index = 30;
      failed.offset = one.offset;
    }
  }
  for (unsigned threads : {1u, 2u, 7u, 0u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EXPECT_EQ(batch(english.get(), texts, threads), expected);
    EXPECT_EQ(batch(english.get(), failing, threads), failed);
    // Stopped by the callback: the same sentences came, and the index says
    // in which text.
    const BatchOutcome stopped = batch(english.get(), texts, threads, 500);
    EXPECT_EQ(stopped.status, SEGTEXT_STOPPED);
    // Checked on its own, because the comparison of outcomes leaves seen out.
    EXPECT_EQ(stopped.seen, 500u);
    EXPECT_EQ(stopped, batch(english.get(), texts, 1, 500));
  }
}

TEST(Threads, ParallelCallsRefuseBadArguments) {
  const text_test::Language english("en");
  ASSERT_NE(english.get(), nullptr);
  const segtext_options o = options();
  Collected collected;
  segtext_error error{};
  EXPECT_EQ(segtext_segment_parallel(nullptr, &o, "a", 1, 2, collect_until, &collected, &error),
            SEGTEXT_INVALID_ARGUMENT);
  EXPECT_EQ(
      segtext_segment_parallel(english.get(), &o, nullptr, 1, 2, collect_until, &collected, &error),
      SEGTEXT_INVALID_ARGUMENT);
  EXPECT_EQ(segtext_segment_parallel(english.get(), &o, "a", 1, 2, nullptr, nullptr, &error),
            SEGTEXT_INVALID_ARGUMENT);
  EXPECT_EQ(error.status, SEGTEXT_INVALID_ARGUMENT);
  BatchOutcome out;
  // No room is made in out.spans yet, so a callback here would throw from at().
  EXPECT_EQ(segtext_segment_batch(english.get(), &o, nullptr, 2, 2, collect_batch, &out, &error),
            SEGTEXT_INVALID_ARGUMENT);
  const segtext_text texts[] = {{"One. Two.", 9}, {nullptr, 4}};
  out.spans.resize(2);
  EXPECT_EQ(segtext_segment_batch(nullptr, &o, texts, 2, 2, collect_batch, &out, &error),
            SEGTEXT_INVALID_ARGUMENT);
  // A text without bytes fails as segtext_segment would, after the one before.
  EXPECT_EQ(segtext_segment_batch(english.get(), &o, texts, 2, 2, collect_batch, &out, &error),
            SEGTEXT_INVALID_ARGUMENT);
  // The index counts from 0, so this is the entry with the null pointer.
  EXPECT_EQ(error.index, 1);
  // Exactly two also shows that the refused call with the null language delivered nothing, since
  // both calls write into the same out.
  EXPECT_EQ(out.spans[0].size(), 2u);
}

}  // namespace
