// One text on several threads: the whole-text run of the text library's
// parallel path at 1 to 15 threads, each checked against the one-thread
// ends. The text is SEG_BENCH_PARALLEL_TEXT (Windows-1252), else the shipped
// English sample; either is repeated to SEG_BENCH_PARALLEL_MB megabytes (64
// unless set), in the language SEG_BENCH_PARALLEL_LANGUAGE (en unless set).
//   SEG_BENCH_PARALLEL_TEXT=prose.txt SEG_BENCH_PARALLEL_MB=256
//   seg_benchmarks --benchmark_filter=Parallel
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "segmenter/cp1252.hpp"
#include "segmenter/text.h"
#include "segmenter/text.hpp"
#include "text/language.h"
#include "text/parallel.h"

namespace {

// Two benchmarks time the parallel path, one through the internal call on Windows-1252 text and
// one through the public call on the same text in UTF-8. The texts, the language handle and the
// one-thread results are function-local statics, built at first use and kept for later runs. Each
// benchmark touches its one-thread result before its timing loop, so loading, repeating and
// converting the text stay out of the measured time. Every iteration then collects a fresh vector
// and compares it with that result.
const std::string& prose() {
  static const std::string text = [] {
    const char* path = std::getenv("SEG_BENCH_PARALLEL_TEXT");
    std::ifstream file(path != nullptr ? path : SEG_BENCH_DEFAULT_TEXT, std::ios::binary);
    std::string piece((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Keeps only what precedes the first NUL byte, so the repeated text has none inside it.
    piece.resize(std::char_traits<char>::length(piece.c_str()));
    const char* megabytes = std::getenv("SEG_BENCH_PARALLEL_MB");
    const size_t size = size_t(megabytes != nullptr ? std::atoi(megabytes) : 64) << 20;
    std::string bytes;
    // A file that is missing, empty or starts with a NUL leaves nothing to repeat, and the loop
    // below would then never end.
    if (piece.empty()) return bytes;
    bytes.reserve(size);
    while (bytes.size() < size) bytes += piece;
    // The last copy usually overshoots: a 3 MB piece is added 22 times to reach 66 MB, then cut to
    // 64, so the text may stop in mid-word.
    bytes.resize(size);
    return bytes;
  }();
  return text;
}

struct Ends : segtext::CoreObserver {
  std::vector<int64_t> ends;
  void sentence_end(int64_t end) override { ends.push_back(end); }
  void scan_start(int64_t) override {}
};

segtext_language* language() {
  static segtext_language* language = [] {
    segtext_language* opened = nullptr;
    const char* name = std::getenv("SEG_BENCH_PARALLEL_LANGUAGE");
    segtext_language_open(name != nullptr ? name : "en", nullptr, &opened, nullptr);
    return opened;
  }();
  return language;
}

std::vector<int64_t> ends_on(unsigned threads, segtext::ParallelStats* stats) {
  const std::string& text = prose();
  Ends sink;
  // Room for one end per 64 bytes, about a million for 64 MB, so that the vector seldom regrows
  // while timed.
  sink.ends.reserve(text.size() / 64);
  segtext::parallel_ends(*language(), false, text.c_str(), text.size(), SIZE_MAX, threads, sink,
                         nullptr, stats, nullptr);
  // The move is needed: a member of a local is not moved implicitly, and the whole vector would be
  // copied.
  return std::move(sink.ends);
}

void BM_ParallelProse(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  static const std::vector<int64_t> one_thread = ends_on(1, nullptr);
  segtext::ParallelStats stats;
  bool identical = true;
  for (auto _ : state) {
    const std::vector<int64_t> ends = ends_on(threads, &stats);
    // Once false it stays false, so a single differing iteration shows as 0 in the counter.
    identical = identical && ends == one_thread;
    benchmark::DoNotOptimize(ends.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * prose().size()));
  state.counters["identical"] = identical ? 1 : 0;
  state.counters["pieces"] = static_cast<double>(stats.pieces);
  state.counters["missed"] = static_cast<double>(stats.missed);
}
// 1 to 15 threads, timed by the clock: the work is on other threads.
void thread_counts(benchmark::internal::Benchmark* benchmark) {
  for (int threads : {1, 2, 4, 8, 15}) benchmark->Arg(threads);
  benchmark->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ParallelProse)->Apply(thread_counts);

// The same prose in UTF-8 through the public call, decoding and spans
// included.
const std::string& prose_utf8() {
  static const std::string text = [] {
    std::string out;
    out.reserve(prose().size() + prose().size() / 16);
    for (const char c : prose())
      segmenter::text::append_utf8(
          &out, segmenter::text::cp1252_code_point(static_cast<unsigned char>(c)));
    return out;
  }();
  return text;
}

// Stores two entries per sentence, start then end, so comparing the vectors checks both offsets.
// Returning 0 lets the call go on.
int count_span(void* data, int64_t start, int64_t end) {
  auto* spans = static_cast<std::vector<int64_t>*>(data);
  spans->push_back(start);
  spans->push_back(end);
  return 0;
}

std::vector<int64_t> spans_on(unsigned threads) {
  const std::string& text = prose_utf8();
  std::vector<int64_t> spans;
  spans.reserve(text.size() / 32);
  segtext_segment_parallel(language(), nullptr, text.data(), text.size(), threads, count_span,
                           &spans, nullptr);
  return spans;
}

void BM_ParallelUtf8Call(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  static const std::vector<int64_t> one_thread = spans_on(1);
  bool identical = true;
  for (auto _ : state) {
    const std::vector<int64_t> spans = spans_on(threads);
    identical = identical && spans == one_thread;
    benchmark::DoNotOptimize(spans.data());
  }
  // Counts UTF-8 bytes, which outnumber the Windows-1252 bytes wherever the text is not ASCII.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * prose_utf8().size()));
  state.counters["identical"] = identical ? 1 : 0;
}
BENCHMARK(BM_ParallelUtf8Call)->Apply(thread_counts);

}  // namespace
