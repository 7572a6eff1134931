// The workload that the profile-guided build of the libraries learns from:
// the sample texts segmented as hosts segment them, many times over; every
// word of them looked up in the morphology, for the inflected forms,
// compounds and names that the word tests meet in other texts; and the
// inputs that prose rarely holds (a long line, unclosed blocks, fragments, a
// caller without a callback) a few times, so that their paths are not taken
// for cold ones. The text library runs the same prose in UTF-8. Every count
// is fixed: the same sources and word lists give the same profile.
//
// Usage: seg_profile_training ENGLISH_SAMPLE GERMAN_SAMPLE
// (Windows-1252 texts; prints nothing, fails only when a text is unreadable
// or a handle cannot be made).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "segmenter/morphology.h"
#include "segmenter/segmenter.h"
#include "segmenter/text.h"
#include "segmenter/text.hpp"
#include "tools/common/fragments.h"
#include "tools/common/hard_texts.h"
#include "tools/common/host_session.h"
#include "tools/common/read_input.h"

namespace {

constexpr int32_t german = 0;
constexpr int32_t english = 1;

// Prose, the case to make fast: its passes are most of the segmenter's and
// the tokenizer's profile. Making a morphology handle reads word lists, far
// more work than a pass; so there is one handle a language, and the lookups
// of every word run often enough to be the larger part of its profile.
constexpr int prose_passes = 60;
constexpr int line_mode_passes = 6;
// Lookups of every word: the inflection rules and compound splits that
// unknown words and names run through are slow where they are cold.
constexpr int word_passes = 1000;
constexpr int rare_passes = 2;

// Every word of the text, with its letters only, through the morphology.
void look_up_words(const std::string& text, void* morph) {
  std::string word;
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    // Windows-1252 letters: ASCII ones and the accented ones from 0xC0 on.
    if (static_cast<unsigned>((c | 0x20) - 'a') < 26 || (c >= 0xC0 && c != 0xD7 && c != 0xF7)) {
      word += byte;
    } else if (!word.empty()) {
      QalMorph_HasLemma(morph, word.c_str(), lemma, sizeof lemma, &part_of_speech, &extra);
      word.clear();
    }
  }
}

// A host without a callback asks for the sentence at a few positions.
void segment_at_positions(const std::string& text, Segmenter* segmenter) {
  const auto size = static_cast<int32_t>(text.size());
  for (int32_t position = 0; position < size && position < 8192; position += 701) {
    int32_t start = 0;
    int32_t end = 0;
    segmentation(text.c_str(), position, segmenter, &start, &end);
  }
}

// The whole text through a handle with a callback.
void segment_all(const std::string& text, Segmenter* segmenter) {
  int32_t start = 0;
  int32_t end = 0;
  const auto last = static_cast<int32_t>(text.empty() ? 0 : text.size() - 1);
  segmentation(text.c_str(), last, segmenter, &start, &end);
}

// A handle of the C interface with the session's tokenizer and morphology,
// as a host that makes its own handles sets it up.
Segmenter* attached(const HostSession& session, int32_t language, int32_t line_mode,
                    SentenceCallback callback) {
  Segmenter* segmenter = init_segmenter(language, 0, line_mode, callback);
  if (segmenter != nullptr) {
    segmenter_use_tokenizer(segmenter, session.tokenizer());
    segmenter_use_morph(segmenter, session.morph());
  }
  return segmenter;
}

void ignore(void*, int32_t) {}

bool train(int32_t language, const std::string& text, const std::string& rare_text) {
  HostSession session(language, 0);
  if (!session.ok()) return false;
  Segmenter* lines = attached(session, language, 1, ignore);
  Segmenter* with_callback = attached(session, language, 0, ignore);
  Segmenter* without_callback = attached(session, language, 0, nullptr);
  const bool made = lines != nullptr && with_callback != nullptr && without_callback != nullptr;
  if (made) {
    for (int pass = 0; pass < prose_passes; ++pass) session.segment(text);
    for (int pass = 0; pass < line_mode_passes; ++pass) segment_all(text, lines);
    for (int pass = 0; pass < word_passes; ++pass) look_up_words(text, session.morph());
    const std::string blocks = opening_every_line(text);
    for (int pass = 0; pass < rare_passes; ++pass) {
      session.segment(blocks);
      session.segment(rare_text);
      segment_pass(EqualFragments(text, 16).list(), with_callback);
      segment_pass(EqualFragments(text, 512).list(), with_callback);
      segment_at_positions(text, without_callback);
    }
  }
  deinit_segmenter(lines);
  deinit_segmenter(with_callback);
  deinit_segmenter(without_callback);
  return made;
}

int ignore_span(void*, int64_t, int64_t) { return 0; }

// The text library over the same prose in UTF-8, as its hosts call it: the
// whole text in bytes and in UTF-16 units, and a stream fed in pieces.
bool train_text_library(const char* language_name, const std::string& cp1252) {
  std::string utf8;
  for (const char byte : cp1252)
    segmenter::text::append_utf8(
        &utf8, segmenter::text::cp1252_code_point(static_cast<unsigned char>(byte)));
  segtext_language* language = nullptr;
  if (segtext_language_open(language_name, nullptr, &language, nullptr) != SEGTEXT_OK) return false;
  segtext_options utf16;
  segtext_options_init(&utf16);
  utf16.unit = SEGTEXT_UTF16;
  segtext_segmenter* bytes = nullptr;
  segtext_segmenter* units = nullptr;
  segtext_stream* stream = nullptr;
  const bool made = segtext_segmenter_create(language, nullptr, &bytes, nullptr) == SEGTEXT_OK &&
                    segtext_segmenter_create(language, &utf16, &units, nullptr) == SEGTEXT_OK &&
                    segtext_stream_create(language, nullptr, &stream, nullptr) == SEGTEXT_OK;
  if (made) {
    for (int pass = 0; pass < prose_passes; ++pass)
      segtext_segment(bytes, utf8.data(), utf8.size(), ignore_span, nullptr, nullptr);
    for (int pass = 0; pass < line_mode_passes; ++pass)
      segtext_segment(units, utf8.data(), utf8.size(), ignore_span, nullptr, nullptr);
    for (int pass = 0; pass < rare_passes; ++pass) {
      for (size_t at = 0; at < utf8.size(); at += 4096)
        segtext_stream_feed(stream, utf8.data() + at, std::min<size_t>(4096, utf8.size() - at),
                            ignore_span, nullptr, nullptr);
      segtext_stream_finish(stream, ignore_span, nullptr, nullptr);
    }
  }
  segtext_stream_destroy(stream);
  segtext_segmenter_destroy(units);
  segtext_segmenter_destroy(bytes);
  segtext_language_release(language);
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ENGLISH_SAMPLE GERMAN_SAMPLE\n", argv[0]);
    return 2;
  }
  std::string english_text;
  std::string german_text;
  if (!read_input(argv[0], argv[1], &english_text) || !read_input(argv[0], argv[2], &german_text))
    return 1;
  // The inputs whose scans read far ahead, in small sizes, since a pass over
  // them costs time with the square of their length.
  const std::string rare_text =
      lower_case_line(1 << 15) + repeated("some words :t. more\n", 1 << 14);
  if (!train(english, english_text, rare_text) || !train(german, german_text, rare_text) ||
      !train_text_library("en", english_text) || !train_text_library("de", german_text)) {
    std::fprintf(stderr, "%s: cannot make a segmenter\n", argv[0]);
    return 1;
  }
  return 0;
}
