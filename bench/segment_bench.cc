// Full segmentation with our tokenizer and morphology: real prose, generated
// text with the cases prose rarely shows, and refill in small pieces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "api/segmenter.h"
#include "segmenter/segmenter.hpp"
#include "segmenter/text.hpp"
#include "tools/common/fragments.h"
#include "tools/common/host_session.h"

namespace {

// The text named by SEG_BENCH_TEXT, or the shipped English sample.
const std::string& real_text() {
  static const std::string text = [] {
    const char* path = std::getenv("SEG_BENCH_TEXT");
    std::ifstream file(path != nullptr ? path : SEG_BENCH_DEFAULT_TEXT, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return bytes;
  }();
  return text;
}

// Sentences with initials, abbreviations, brackets, quotes, numbers, hard
// line breaks and blank lines, from a fixed seed: hard because nearly every
// full stop goes to the verification. No marked blocks: each one is matched
// up to the last ":et." of the text, which would make the run quadratic.
std::string generated_text(size_t size) {
  static const char* const pieces[] = {
      "He left. ",
      "Then she came. ",
      "Mr. Smith said so. ",
      "A. B. Miller won. ",
      "(It rained.) ",
      "\x93Stop!\x94 she cried. ",
      "See p. 4 ff. ",
      "It cost 3.50 in all. ",
      "Was it? ",
      "e.g. this one. ",
      "\n",
      "\n\n",
      "U.S. forces left. ",
      "word, word; word: ",
  };
  std::mt19937 random(1);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::string text;
  while (text.size() < size) text += pieces[pick(random)];
  text.resize(size);
  return text;
}

void BM_SegmentRealText(benchmark::State& state) {
  const std::string& text = real_text();
  HostSession session(static_cast<int32_t>(state.range(0)), 0);
  for (auto _ : state) benchmark::DoNotOptimize(session.segment(text).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SegmentRealText)->Arg(1)->ArgName("language");

void BM_SegmentGeneratedText(benchmark::State& state) {
  const std::string text = generated_text(static_cast<size_t>(state.range(0)));
  HostSession session(1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(session.segment(text).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SegmentGeneratedText)->Range(1 << 10, 1 << 20);

// The real text through the C++ header: spans of the Windows-1252 text, and
// of its UTF-8 form with some characters outside the code page, in bytes and
// characters: what the conversion and the offset mapping cost.
void BM_SpansThroughTheHeader(benchmark::State& state) {
  const bool utf8 = state.range(0) != 0;
  std::string text;
  if (utf8) {
    for (const char c : real_text()) {
      segmenter::text::append_utf8(
          &text, segmenter::text::cp1252_code_point(static_cast<unsigned char>(c)));
      if (c == '.') text += "\xf0\x9f\x98\x80";  // an emoji after each full stop
    }
  } else {
    text = real_text();
  }
  segmenter::Segmenter segmenter(
      {.encoding = utf8 ? segmenter::Encoding::utf8 : segmenter::Encoding::cp1252});
  const auto unit = state.range(1) != 0 ? segmenter::Unit::characters : segmenter::Unit::bytes;
  for (auto _ : state) benchmark::DoNotOptimize(segmenter.spans(text, unit).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SpansThroughTheHeader)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"utf8", "characters"});

// The real text as a FragmentList of fragments of range(0) bytes: one reader
// call per fragment, so refill runs far more often than with the plain reader.
void BM_SegmentFragmentsInSmallPieces(benchmark::State& state) {
  const std::string& text = real_text();
  EqualFragments fragments(text, static_cast<int32_t>(state.range(0)));
  Segmenter* segmenter = init_segmenter(1, 0, 0, [](void*, int32_t) {});
  for (auto _ : state) segment_pass(fragments.list(), segmenter);
  deinit_segmenter(segmenter);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SegmentFragmentsInSmallPieces)->Arg(16)->Arg(256)->Arg(8192);

}  // namespace
