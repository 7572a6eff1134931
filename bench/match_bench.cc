// Throughput of the matching step alone (no actions) over real prose, read
// through the plain-text reader as a scan reads it. The text is the shipped
// sample, or the file named by the environment variable SEG_BENCH_TEXT, e.g.
//   SEG_BENCH_TEXT=/work/shared/corpus/en.txt seg_benchmarks --benchmark_filter=Match
// Prose is hard for this rule set: from every match start, rule 1's leading
// part reads ahead to the next LF, {, }, D, E, G, N or S, so each byte is
// read many times over within its line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "api/segmenter_record.h"
#include "scanner/rules/actions.h"
#include "scanner/rules/match.h"
#include "scanner/scanner.h"

namespace {

std::string bench_text() {
  const char* path = std::getenv("SEG_BENCH_TEXT");
  if (path == nullptr || *path == '\0') path = SEG_BENCH_DEFAULT_TEXT;
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The plain-text reader stops at the first NUL, as a host's text does.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

struct Counts {
  int64_t matches = 0;
};

void match_all(Segmenter* segmenter, void* context) {
  auto* counts = static_cast<Counts*>(context);
  Scanner* scanner = segmenter->scanner;
  yy_prepare_scan(scanner);
  for (;;) {
    counts->matches += yy_match_single_bytes(scanner, INT32_MAX);
    const MatchStep step = yy_match(scanner);
    ++counts->matches;
    if (step.rule == end_of_input_rule || step.rule == default_rule) return;
  }
}

void BM_MatchProse(benchmark::State& state) {
  const std::string text = bench_text();
  if (text.empty()) {
    state.SkipWithError("no text: set SEG_BENCH_TEXT to a readable file");
    return;
  }
  Segmenter segmenter{};
  segmenter.scanner = scanner_create();
  scanner_set_extra(&segmenter, segmenter.scanner);
  segmenter.reader = read_plain_text;
  Counts counts;
  for (auto _ : state) {
    segmenter.text_base = text.c_str();
    segmenter.cursor = text.c_str();
    segmenter.text_end = nullptr;
    if (guarded_call(&segmenter, match_all, &counts) != 0) {
      state.SkipWithError("fatal scanner error");
      break;
    }
    benchmark::DoNotOptimize(counts.matches);
  }
  scanner_destroy(segmenter.scanner);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() + 1));
  state.counters["matches"] =
      benchmark::Counter(static_cast<double>(counts.matches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchProse)->Unit(benchmark::kMillisecond);

}  // namespace
