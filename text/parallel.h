// One text on several threads with exactly the sentence ends of one run, and
// the guess of where a scan ends that lets the threads start where that run
// has a scan start.
//
// Why it is exact: a run of the core is a chain of scans, and a scan depends
// only on the bytes from its own first byte on (CoreRunner says why). So two
// runs that both have a scan start at some offset give the same ends from
// there on. The text is cut into pieces, each started at a guessed scan
// start; a piece is taken only where the run before it, which is the one
// whole-text run, has a scan start that the piece's run has too: at the
// piece's start, or at a later start that the piece's run observed. A piece
// that the run before it misses is run again from where that run goes on,
// so a wrong guess costs time, never a changed end.
//
// Why guess: runs started at arbitrary offsets rarely meet. A scan ends at
// the first lone line feed (rule 11) past 2048 bytes of its own, or at the
// first byte of rule 21 past 2304, so two runs a few hundred bytes apart
// keep their distance, line after line; it takes a stretch without a lone
// line feed under the first one's limit and the second's for them to meet.
// The next scan start is, though, mostly plain from the bytes: the first line
// feed past the limit that no other rule takes in.
#ifndef SEGMENTER_TEXT_PARALLEL_H_
#define SEGMENTER_TEXT_PARALLEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "refine/refine.h"
#include "text/buffer.h"
#include "text/core_run.h"
#include "text/decode.h"
#include "text/language.h"
#include "text/spans.h"
#include "text/text.h"
#include "text/whole_text.h"

namespace segtext {

// Asks the core where a scan ends whose bytes before `from` are not known to
// matter: what likely_next_scan does where the bytes alone leave it open.
class ScanProbe {
 public:
  // Where the scan after one from `start` starts, as a scan from `start`
  // that sees blanks before `from` gives it; 0 when it cannot tell.
  virtual size_t next_scan(const char* text, size_t length, size_t start, size_t from) = 0;

 protected:
  ~ScanProbe() = default;
};

// The probe of the planner: the first scan over a copy of the bytes from
// `from`, after as many blanks as stand before them since the scan's start,
// so that the limits fall where they fall in the real scan. It makes its
// core handle when first asked.
class CoreProbe final : public ScanProbe {
 public:
  CoreProbe(const segtext_language& language, bool line_mode)
      : language_(language), line_mode_(line_mode) {}
  size_t next_scan(const char* text, size_t length, size_t start, size_t from) override;

 private:
  const segtext_language& language_;
  const bool line_mode_;
  CoreRunner runner_;
  bool opened_ = false;
  bool usable_ = false;
  std::string bytes_;
};

// Where the scan after one that starts at `start` most likely starts, in a
// text of `length` bytes (a NUL at text[length]); `length` or more when that
// scan most likely runs to the end. Reads no byte before `start`, which that
// scan does not see either, and none past text[length]. Where the cut hangs
// on whether a sentence mark near the byte limit ends a sentence, `probe`
// (when not null) decides it.
size_t likely_next_scan(const char* text, size_t length, size_t start, bool line_mode,
                        ScanProbe* probe = nullptr) noexcept;

// What a parallel run did: for the tests and the benchmark.
struct ParallelStats {
  size_t threads = 0;        // threads that ran pieces (0: the calling thread alone)
  size_t rounds = 0;         // plans made: 1, and one more after each missed piece
  size_t pieces = 0;         // pieces taken
  size_t missed = 0;         // pieces whose runs the run before them did not meet
  size_t met_later = 0;      // pieces taken at a later scan start than their own
  size_t guessed_right = 0;  // pieces whose run started at a scan start of the run before
};

// How a parallel run cuts the text: pieces of at least `min_piece` bytes,
// up to `pieces_per_thread` of them for each thread in a round. Smaller
// pieces cost more joins; more of them share the work out more evenly.
struct ParallelTuning {
  size_t min_piece = size_t{1} << 16;
  size_t pieces_per_thread = 4;
};

// The sentence ends of the Windows-1252 text of `length` bytes at `text`
// (which has no NUL before text[length], and one there) exactly as one
// CoreRunner::run from 0 up to the first scan start at or after `stop` gives
// them, and that scan start in *next (when not null); on up to `threads`
// threads (0: as many as the machine has), each with its own core handle of
// `language`. The ends go to observer.sentence_end in text order on the
// calling thread (no scan starts). Returns SEGTEXT_OK, or a failure (with
// `error`) after the ends before it.
int32_t parallel_ends(const segtext_language& language, bool line_mode, const char* text,
                      size_t length, size_t stop, unsigned threads, CoreObserver& observer,
                      size_t* next, ParallelStats* stats, segtext_error* error,
                      const ParallelTuning& tuning = {}) noexcept;

// Decodes `length` bytes at `text` as Decoder(options).decode(text, length,
// true, out, map, result) does, on up to `threads` threads for a long text.
bool parallel_decode(const DecodeOptions& options, const char* text, size_t length,
                     unsigned threads, Buffer& out, std::vector<MapEntry>& map,
                     Decoder::Result* result) noexcept;

// The sentences of `text` as WholeRun::cut gives them, cut on up to
// `threads` threads when it has many ends; SEGTEXT_OK, SEGTEXT_STOPPED or
// SEGTEXT_NO_MEMORY.
int32_t parallel_cut(const CutText& text, SpanSink& sink, unsigned threads) noexcept;

// Just past the first empty line (a line feed, then spaces, tabs or
// carriage returns, then a line feed) that starts at or after `at` in
// data[0, size); 0 when there is none. The refinement keeps nothing of the
// paragraph before such a place, so a refinement that starts there gives the
// ends after it that one from further back gives.
size_t after_empty_line(const char* data, size_t size, size_t at) noexcept;

// Puts the refined ends of the complete text of `size` bytes at `text` in
// place of its faithful `ends` (all of them, in order), exactly as one
// refine::Stream over the whole text with `refiner` gives them: on up to
// `threads` threads, the text cut just after empty lines, each thread with
// its own core handle of `language` (opened as the caller's, in
// `line_mode`) for its own refiner. False, with nothing changed, where the
// text is too short to share or has no empty line to cut at; else true with
// SEGTEXT_OK or SEGTEXT_NO_MEMORY in *status.
bool parallel_refine(const segtext_language& language, bool line_mode,
                     const refine::Refiner& refiner, refine::LineBreaks policy, const char* text,
                     size_t size, std::vector<int64_t>& ends, unsigned threads,
                     int32_t* status) noexcept;

}  // namespace segtext

#endif  // SEGMENTER_TEXT_PARALLEL_H_
