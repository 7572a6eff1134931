// Side by side on the same Windows-1252 text: the matching step alone, a
// bare table loop (one class lookup and one transition per byte, the limit
// for any table automaton), our segmenter end to end with our tokenizer and
// morphology, and ICU's sentence break iterator (on the text converted to
// UTF-16 once, outside the timing). Then the matching step on the inputs
// that used to make it quadratic. MB/s are of the Windows-1252 bytes.
//   SEG_BENCH_EN=... SEG_BENCH_DE=... seg_benchmarks --benchmark_filter=Compare
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "api/internals.h"
#include "scanner/rules/actions.h"
#include "scanner/rules/match.h"
#include "scanner/rules/rule_tables.h"
#include "scanner/scanner.h"
#include "tools/common/hard_texts.h"
#include "tools/common/host_session.h"

#if defined(SEG_BENCH_WITH_ICU)
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#endif

namespace {

constexpr int32_t german = 0;
constexpr int32_t english = 1;

// The text named by SEG_BENCH_EN or SEG_BENCH_DE, else the shipped sample.
const std::string& text_of(int32_t language) {
  static const auto load = [](const char* variable, const char* fallback) {
    const char* path = std::getenv(variable);
    std::ifstream file(path != nullptr && *path != '\0' ? path : fallback, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return bytes;
  };
  static const std::string en = load("SEG_BENCH_EN", SEG_BENCH_SAMPLE_DIR "/sample-en.txt");
  static const std::string de = load("SEG_BENCH_DE", SEG_BENCH_SAMPLE_DIR "/sample-de.txt");
  return language == german ? de : en;
}

void match_all(Segmenter* segmenter, void* context) {
  auto* matches = static_cast<int64_t*>(context);
  Scanner* scanner = segmenter->scanner;
  yy_prepare_scan(scanner);
  for (;;) {
    *matches += yy_match_single_bytes(scanner, INT32_MAX, INT32_MAX);
    const MatchStep step = yy_match(scanner);
    ++*matches;
    if (step.rule == end_of_input_rule || step.rule == default_rule) return;
  }
}

void run_matching(benchmark::State& state, const std::string& text) {
  Segmenter segmenter{};
  segmenter.scanner = scanner_create();
  adopt_scanner(&segmenter, segmenter.scanner);
  scanner_set_reader(read_plain_text, segmenter.scanner);
  int64_t matches = 0;
  for (auto _ : state) {
    segmenter.text_base = text.c_str();
    segmenter.cursor = text.c_str();
    segmenter.text_end = nullptr;
    if (guarded_call(&segmenter, match_all, &matches) != 0) {
      state.SkipWithError("fatal scanner error");
      break;
    }
    benchmark::DoNotOptimize(matches);
  }
  scanner_destroy(segmenter.scanner);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() + 1));
}

void BM_CompareMatchingStep(benchmark::State& state) {
  run_matching(state, text_of(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_CompareMatchingStep)->Arg(english)->Arg(german)->ArgName("language");

void BM_CompareBareTableLoop(benchmark::State& state) {
  const std::string& text = text_of(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    uint32_t s = rule_start_state;
    uint32_t seen = 0;
    for (const char c : text) {
      s = rule_transitions[s * rule_column_count + rule_byte_column[static_cast<unsigned char>(c)]];
      seen += s;
      if (s == rule_dead_state) s = rule_start_state;
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CompareBareTableLoop)->Arg(english)->Arg(german)->ArgName("language");

// The segmenter end to end, with our tokenizer and morphology.
void run_segmenter(benchmark::State& state, int32_t language, const std::string& text) {
  HostSession session(language, 0);
  size_t ends = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ends = session.segment(text).size());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["sentences"] = static_cast<double>(ends);
}

void BM_CompareSegmenter(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  run_segmenter(state, language, text_of(language));
}
BENCHMARK(BM_CompareSegmenter)->Arg(english)->Arg(german)->ArgName("language");

#if defined(SEG_BENCH_WITH_ICU)
void BM_CompareIcuSentenceIterator(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const std::string& text = text_of(language);
  const icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()), "windows-1252");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createSentenceInstance(
      language == german ? icu::Locale::getGermany() : icu::Locale::getUS(), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU sentence iterator");
    return;
  }
  size_t ends = 0;
  for (auto _ : state) {
    iterator->setText(unicode);
    ends = 0;
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next())
      ++ends;
    benchmark::DoNotOptimize(ends);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["sentences"] = static_cast<double>(ends);
}
BENCHMARK(BM_CompareIcuSentenceIterator)->Arg(english)->Arg(german)->ArgName("language");
#endif

// Inputs on which every match start used to read to the end of a line or of
// the input: one line of lower-case words of range(0) bytes, and a text of
// short lines that each open a marked block that never closes.
void BM_CompareMatchingLongLine(benchmark::State& state) {
  run_matching(state, lower_case_line(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_CompareMatchingLongLine)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);

void BM_CompareMatchingOpenBlocks(benchmark::State& state) {
  run_matching(state, repeated("some words :t. more\n", static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_CompareMatchingOpenBlocks)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// The same lines with ":x." for ":t.": as many real matches a line, and no
// block. What the open blocks cost beyond it is the blocks' own.
void BM_CompareMatchingShortLines(benchmark::State& state) {
  run_matching(state, repeated("some words :x. more\n", static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_CompareMatchingShortLines)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The sample text with a marked block opened at the start of every line and
// never closed: running text full of ":t.", to set beside the plain sample.
void BM_CompareMatchingOpenBlockProse(benchmark::State& state) {
  run_matching(state, opening_every_line(text_of(static_cast<int32_t>(state.range(0)))));
}
BENCHMARK(BM_CompareMatchingOpenBlockProse)->Arg(english)->Arg(german)->ArgName("language");

// The segmenter end to end on the long line and the open blocks. Without a
// sentence end a scan is cut after about 2 kB, and every new scan reads and
// walks again as far as the rules read from its start: to the end of the
// line, or after an open block to the end of the input. So these take time
// with the square of the line's length, or of the input's.
void BM_CompareSegmenterLongLine(benchmark::State& state) {
  run_segmenter(state, english, lower_case_line(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_CompareSegmenterLongLine)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_CompareSegmenterOpenBlocks(benchmark::State& state) {
  run_segmenter(state, english,
                repeated("some words :t. more\n", static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_CompareSegmenterOpenBlocks)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
