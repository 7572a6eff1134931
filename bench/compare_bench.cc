// Side by side on the same Windows-1252 text: the matching step alone, a
// bare table loop (one class lookup and one transition per byte, the limit
// for any table automaton), our segmenter end to end with our tokenizer and
// morphology, and ICU's sentence break iterator (on the text converted to
// UTF-16 once, outside the timing). Then the matching step and the whole
// segmenter on the inputs that used to make them quadratic, and a search for
// the short repeated units that cost the most. MB/s are of the Windows-1252
// bytes.
//   SEG_BENCH_EN=... SEG_BENCH_DE=... seg_benchmarks --benchmark_filter=Compare
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// The segmenter end to end, through the whole-text call with a callback and
// our tokenizer and morphology, on texts whose scans each read far past
// their own end: a line of lower-case words, short lines that each open a
// marked block that never closes, prose after one block that never closes,
// a run of initials and "? (." repeated, at 1 and 16 MB; and the prose
// itself at 16 MB, to set the time per byte of each beside.
constexpr int64_t one_mb = 1 << 20;
constexpr int64_t sixteen_mb = 16 << 20;

enum HardText : int64_t { long_line, open_blocks, prose_after_block, initials, punctuation, prose };

std::string hard_text(int64_t kind, size_t size) {
  switch (kind) {
    case long_line:
      return lower_case_line(size);
    case open_blocks:
      return repeated("some words :t. more\n", size);
    case prose_after_block:
      return ":t. " + repeated_to(text_of(english), size);
    case initials:
      return run_of_initials(size);
    case punctuation:
      return repeated("? (.", size);
    default:
      return repeated_to(text_of(english), size);
  }
}

void BM_CompareSegmenterHardTexts(benchmark::State& state) {
  run_segmenter(state, english, hard_text(state.range(0), static_cast<size_t>(state.range(1))));
}
BENCHMARK(BM_CompareSegmenterHardTexts)
    ->ArgsProduct({{long_line, open_blocks, prose_after_block, initials, punctuation, prose},
                   {one_mb, sixteen_mb}})
    ->ArgNames({"text", "bytes"})
    ->Unit(benchmark::kMillisecond);

// The bytes the rules name, one of each class, from which the short units
// below are made.
constexpr char rule_bytes[] = "\t\n\v\r !\"'(),-.7:;>ADaet{}\xA0\xC0";

// Short units that the search below found costly, each repeated through
// the whole-text call. The first two still grow with the square of their
// length; they run at 16 and 64 kB. After a line break, a run of sentence
// marks and other bytes than letters and digits makes every one of its
// matches a candidate whose verification hands the tokenizer the rest of
// the run; an ellipsis before a carriage return (from the search over four
// bytes) makes every carriage return a match over the rest of the run that
// keeps one byte, its loop run scanned again each time. The others run at
// 256 kB and 1 MB (a line break before a run of bytes other than letters
// and digits is one match that keeps one byte, and the walks from the bytes
// it gives back follow the run or the walk it noted): the per-byte time at
// the larger size over that at the smaller one is what to watch. The last four, from
// the search over three and four bytes, still grow with the square of their
// length there: in a run without a blank that holds no sentence end, the
// failed walks of each scan cross the rest of the run again.
const char* const quadratic_units[] = {"\v.", "...\r"};
const char* const worst_units[] = {"? (.", "A. ",  "a:t.", ":t.\n", ". (",    "(.?",   "\v",
                                   "\r",   "\t\v", "\v:",  "\";!",  "!:\xA0", "'\".;", ")::)"};

void BM_CompareSegmenterShortUnits(benchmark::State& state) {
  const bool quadratic = state.range(0) < static_cast<int64_t>(std::size(quadratic_units));
  const char* unit = quadratic ? quadratic_units[state.range(0)]
                               : worst_units[state.range(0) - std::size(quadratic_units)];
  const int64_t size =
      quadratic ? int64_t{16 << 10} << (2 * state.range(1)) : (256 << 10) << (2 * state.range(1));
  run_segmenter(state, english, repeated(unit, static_cast<size_t>(size)));
  state.SetLabel(std::to_string(size >> 10) + " kB");
}
BENCHMARK(BM_CompareSegmenterShortUnits)
    ->ArgsProduct(
        {benchmark::CreateDenseRange(0, std::size(quadratic_units) + std::size(worst_units) - 1, 1),
         {0, 1}})
    ->ArgNames({"unit", "larger"})
    ->Unit(benchmark::kMillisecond);

// The search: units of one to four of the rules' bytes, drawn with a fixed
// seed (all units of one and two bytes, a sample of the longer ones), each
// repeated to 256 kB and to 1 MB and segmented once; the counters give the
// worst ratio of the per-byte times and the unit it was found for (its
// index among the candidates; --v=1 lists them).
std::vector<std::string> candidate_units() {
  std::vector<std::string> units;
  const std::string bytes = rule_bytes;
  for (const char a : bytes) units.emplace_back(1, a);
  for (const char a : bytes)
    for (const char b : bytes) units.push_back({a, b});
  uint32_t seed = 20270103;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < 400; ++i) {
    std::string unit;
    const uint32_t length = 3 + next() % 2;
    for (uint32_t k = 0; k < length; ++k) unit += bytes[next() % bytes.size()];
    units.push_back(unit);
  }
  for (const char* unit : worst_units) units.emplace_back(unit);
  for (const char* unit : quadratic_units) units.emplace_back(unit);
  return units;
}

std::string escaped(const std::string& unit) {
  std::string shown;
  for (const char c : unit) {
    char cell[8];
    std::snprintf(cell, sizeof cell, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02X",
                  static_cast<unsigned char>(c));
    shown += cell;
  }
  return shown;
}

double seconds_per_byte(HostSession& session, const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(session.segment(text).size());
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  return taken.count() / static_cast<double>(text.size());
}

void BM_SearchWorstShortUnits(benchmark::State& state) {
  const std::vector<std::string> units = candidate_units();
  HostSession session(english, 0);
  double worst = 0;
  size_t worst_at = 0;
  // A unit already slow at 16 kB would take minutes at 1 MB: its ratio is
  // taken between 16 and 64 kB instead, and it is named on the standard
  // error stream with the others that miss the mark.
  constexpr double slow = 200e-9;
  for (auto _ : state) {
    for (size_t i = 0; i < units.size(); ++i) {
      const char* unit = units[i].c_str();
      double small = seconds_per_byte(session, repeated(unit, 16 << 10));
      double large = 0;
      if (small > slow) {
        large = seconds_per_byte(session, repeated(unit, 64 << 10));
      } else {
        small = seconds_per_byte(session, repeated(unit, 256 << 10));
        large = seconds_per_byte(session, repeated(unit, one_mb));
      }
      const double ratio = large / small;
      if (ratio > worst) {
        worst = ratio;
        worst_at = i;
      }
      if (ratio > 1.5 || large > slow) {
        std::fprintf(stderr, "unit \"%s\": %.2f times, %.1f ns a byte at %s\n",
                     escaped(units[i]).c_str(), ratio, large * 1e9,
                     small > slow ? "64 kB" : "1 MB");
      }
    }
  }
  state.counters["worst_ratio"] = worst;
  state.counters["worst_unit"] = static_cast<double>(worst_at);
  state.SetLabel("worst: \"" + escaped(units[worst_at]) + "\"");
}
BENCHMARK(BM_SearchWorstShortUnits)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
