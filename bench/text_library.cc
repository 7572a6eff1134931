// The text library end to end over UTF-8, beside the six functions over the
// same text in Windows-1252 and ICU's sentence iterator over UTF-8 (UText)
// and over UTF-16 (converted once, outside the timing). MB/s are of the
// UTF-8 text for all of them, so that they compare as times.
//   SEG_BENCH_EN=en.txt SEG_BENCH_DE=de.txt seg_text_benchmarks
// The corpus files are read as Windows-1252 (as the other benchmarks read
// them) or, when they are valid UTF-8 with characters that are not ASCII,
// as UTF-8.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "segmenter/cp1252.hpp"
#include "segmenter/morphology.h"
#include "segmenter/segmenter.h"
#include "segmenter/text.h"
#include "segmenter/text.hpp"
#include "segmenter/tokenizer.h"

#if defined(SEG_BENCH_WITH_ICU)
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#endif

namespace {

constexpr int32_t german = 0;
constexpr int32_t english = 1;

struct Texts {
  std::string utf8;
  std::string cp1252;  // the same characters; a stand-in for any it lacks
};

bool valid_utf8(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const auto d = segmenter::text::decode_utf8(std::string_view(bytes).substr(at));
    if (d.status != segmenter::text::Decoded::ok) return false;
    at += d.length;
  }
  return true;
}

Texts load(const char* variable, const char* fallback) {
  const char* path = std::getenv(variable);
  std::ifstream file(path != nullptr && *path != '\0' ? path : fallback, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  bytes.resize(std::char_traits<char>::length(bytes.c_str()));
  Texts texts;
  if (valid_utf8(bytes)) {
    texts.utf8 = bytes;
    const segmenter::text::Walker walker(segmenter::Encoding::utf8, segmenter::InvalidUtf8::error);
    texts.cp1252 = segmenter::text::to_cp1252(bytes, walker).text;
  } else {
    texts.cp1252 = bytes;
    for (const char c : bytes)
      segmenter::text::append_utf8(
          &texts.utf8, segmenter::text::cp1252_code_point(static_cast<unsigned char>(c)));
  }
  return texts;
}

const Texts& texts_of(int32_t language) {
  static const Texts en = load("SEG_BENCH_EN", SEG_BENCH_SAMPLE_DIR "/sample-en.txt");
  static const Texts de = load("SEG_BENCH_DE", SEG_BENCH_SAMPLE_DIR "/sample-de.txt");
  return language == german ? de : en;
}

void set_figures(benchmark::State& state, int32_t language, size_t sentences) {
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(texts_of(language).utf8.size()));
  state.counters["sentences"] = static_cast<double>(sentences);
}

int count_span(void* data, int64_t, int64_t) {
  ++*static_cast<size_t*>(data);
  return 0;
}

// The library's default (the refinement with auto line breaks), or `exact`:
// the six functions' result.
void BM_TextLibraryUtf8(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const std::string& text = texts_of(language).utf8;
  segtext_options options;
  segtext_options_init(&options);
  options.exact = static_cast<int32_t>(state.range(1));
  segtext_language* opened = nullptr;
  segtext_segmenter* segmenter = nullptr;
  if (segtext_language_open(language == german ? "de" : "en", nullptr, &opened, nullptr) != 0 ||
      segtext_segmenter_create(opened, &options, &segmenter, nullptr) != 0) {
    state.SkipWithError("no text library handle");
    return;
  }
  size_t spans = 0;
  for (auto _ : state) {
    spans = 0;
    if (segtext_segment(segmenter, text.data(), text.size(), count_span, &spans, nullptr) != 0) {
      state.SkipWithError("segtext_segment failed");
      break;
    }
    benchmark::DoNotOptimize(spans);
  }
  segtext_segmenter_destroy(segmenter);
  segtext_language_release(opened);
  set_figures(state, language, spans);
}
BENCHMARK(BM_TextLibraryUtf8)
    ->ArgsProduct({{english, german}, {1, 0}})
    ->ArgNames({"language", "exact"});

// The six functions as a host calls them: one segmentation call with a
// callback over the NUL-terminated Windows-1252 text.
size_t* six_function_ends = nullptr;
void count_end(void*, int32_t) { ++*six_function_ends; }

void BM_SixFunctionsCp1252(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const std::string& text = texts_of(language).cp1252;
  Segmenter* segmenter = init_segmenter(language, 0, 0, count_end);
  void* tokenizer = qa_tokenizer_create(language);
  void* morph = qal_morph_create(language);
  segmenter_use_tokenizer(segmenter, tokenizer);
  segmenter_use_morph(segmenter, morph);
  size_t ends = 0;
  six_function_ends = &ends;
  for (auto _ : state) {
    ends = 0;
    int32_t start = 0, end = 0;
    segmentation(text.c_str(), static_cast<int32_t>(text.size()) - 1, segmenter, &start, &end);
    benchmark::DoNotOptimize(ends);
  }
  six_function_ends = nullptr;
  deinit_segmenter(segmenter);
  qal_morph_destroy(morph);
  qa_tokenizer_destroy(tokenizer);
  set_figures(state, language, ends);
}
BENCHMARK(BM_SixFunctionsCp1252)->Arg(english)->Arg(german)->ArgName("language");

#if defined(SEG_BENCH_WITH_ICU)
// The sentence iterator of the language, or null with the benchmark
// skipped.
std::unique_ptr<icu::BreakIterator> icu_iterator(benchmark::State& state, int32_t language) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createSentenceInstance(
      language == german ? icu::Locale::getGermany() : icu::Locale::getUS(), status));
  if (U_FAILURE(status)) {
    iterator.reset();
    state.SkipWithError("no ICU sentence iterator");
  }
  return iterator;
}

size_t count_breaks(icu::BreakIterator& iterator) {
  size_t breaks = 0;
  for (int32_t at = iterator.first(); at != icu::BreakIterator::DONE; at = iterator.next())
    ++breaks;
  return breaks;
}

void BM_IcuUtf8UText(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const std::string& text = texts_of(language).utf8;
  auto iterator = icu_iterator(state, language);
  if (!iterator) return;
  size_t breaks = 0;
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator->setText(utext, status);
    breaks = count_breaks(*iterator);
    benchmark::DoNotOptimize(breaks);
    utext_close(utext);
  }
  set_figures(state, language, breaks);
}
BENCHMARK(BM_IcuUtf8UText)->Arg(english)->Arg(german)->ArgName("language");

void BM_IcuUtf16(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(texts_of(language).utf8);
  auto iterator = icu_iterator(state, language);
  if (!iterator) return;
  size_t breaks = 0;
  for (auto _ : state) {
    iterator->setText(unicode);
    breaks = count_breaks(*iterator);
    benchmark::DoNotOptimize(breaks);
  }
  set_figures(state, language, breaks);
}
BENCHMARK(BM_IcuUtf16)->Arg(english)->Arg(german)->ArgName("language");
#endif

}  // namespace
