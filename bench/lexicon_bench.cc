// What a host pays for a handle of our libraries: the German morphology
// reads the installed word lists when it is created; the tokenizer reads a
// user's abbreviations; the lookups that the verification makes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

void BM_CreateMorphology(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const bool embedded = state.range(1) != 0;
  for (auto _ : state) {
    void* morph = embedded ? qal_morph_create_embedded(language) : qal_morph_create(language);
    benchmark::DoNotOptimize(morph);
    qal_morph_destroy(morph);
  }
}
BENCHMARK(BM_CreateMorphology)
    ->ArgNames({"language", "embedded"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// Known, inflected, compound and unknown German words, as the word tests
// ask them.
void BM_GermanLookups(benchmark::State& state) {
  void* morph = qal_morph_create(0);
  const char* const words[] = {"Haus",  "H\xe4usern", "Vorzimmer", "Sonnenuhr", "Xqzt",
                               "gehen", "gemacht",    "Danach",    "Innstetten"};
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  for (auto _ : state)
    for (const char* word : words)
      benchmark::DoNotOptimize(
          QalMorph_HasLemma(morph, word, lemma, sizeof lemma, &part_of_speech, &extra));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(words)));
  qal_morph_destroy(morph);
}
BENCHMARK(BM_GermanLookups);

void BM_LoadAbbreviations(benchmark::State& state) {
  char path[] = "/tmp/seg_bench_abbreviationsXXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  if (std::FILE* file = fdopen(descriptor, "w")) {
    for (int i = 0; i < state.range(0); ++i)
      std::fprintf(file, "Abk%d.\tinner\nx%d. y%d.\n", i, i, i);
    std::fclose(file);
  }
  for (auto _ : state) {
    void* tokenizer = qa_tokenizer_create(0);
    benchmark::DoNotOptimize(qa_tokenizer_load_abbreviations(tokenizer, path, nullptr, 0));
    qa_tokenizer_destroy(tokenizer);
  }
  std::remove(path);
}
BENCHMARK(BM_LoadAbbreviations)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
