// The refinement layer over the faithful ends of real prose, apart from the
// faithful run itself, under each line-break policy, reading around the
// candidates (reading 0, the default) or every paragraph whole (1).
//   SEG_BENCH_EN=en.txt SEG_BENCH_DE=de.txt seg_benchmarks --benchmark_filter=Refine
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "refine/refine.h"
#include "tools/common/host_session.h"

namespace {

std::string sample(int32_t language) {
  const char* path = std::getenv(language == 0 ? "SEG_BENCH_DE" : "SEG_BENCH_EN");
  std::ifstream file(path != nullptr && *path != '\0'
                         ? std::string(path)
                         : std::string(SEG_BENCH_SAMPLE_DIR) +
                               (language == 0 ? "/sample-de.txt" : "/sample-en.txt"),
                     std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  bytes.resize(std::char_traits<char>::length(bytes.c_str()));
  return bytes;
}

void BM_RefineSample(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const auto policy = static_cast<refine::LineBreaks>(state.range(1));
  const std::string text = sample(language);
  HostSession session(language, 0);
  const std::vector<int32_t> ends = session.segment(text);
  const refine::Refiner refiner(language, session.tokenizer(), session.morph(),
                                static_cast<refine::Refiner::Reading>(state.range(2)));
  refine::Result result;
  for (auto _ : state) {
    refiner.refine(text, ends, policy, true, &result);
    benchmark::DoNotOptimize(result.ends.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RefineSample)
    ->ArgsProduct({{1, 0}, {0, 1, 2}, {0, 1}})
    ->ArgNames({"language", "line_breaks", "reading"});

}  // namespace
