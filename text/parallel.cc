#include "text/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "refine/stream.h"
#include "scanner/byte_sets.h"
#include "scanner/rules/actions.h"
#include "text/core_run.h"
#include "text/errors.h"
#include "text/whole_text.h"

namespace segtext {
namespace {

// The two limits of a scan: a lone line feed that makes it longer than the
// first ends it, and so does a byte of rule 21 that makes it longer than the
// second.
constexpr size_t line_feed_limit = scan_line_feed_limit;
constexpr size_t byte_limit = scan_byte_limit;

constexpr ByteTable blank_bytes{ByteSet(rule_set_blank)};
constexpr ByteTable white_bytes{ByteSet(rule_set_ws)};
constexpr ByteTable alnum_bytes{ByteSet(rule_set_alnum)};
constexpr ByteTable cap_bytes{ByteSet(rule_set_cap)};
constexpr ByteTable upper_bytes{ByteSet(rule_set_upper)};
constexpr ByteTable quote_bytes{ByteSet(rule_set_quote)};
constexpr ByteTable bracket_bytes{ByteSet(rule_set_open) | ByteSet(rule_set_close)};
constexpr ByteTable closer_bytes{ByteSet(rule_set_quote) | ByteSet(rule_set_close)};
// What rule 17 lets stand between its sentence mark and the line feed.
constexpr ByteTable line_end_closers{ByteSet("\"") | ByteSet(rule_set_close)};
constexpr ByteTable stop_bytes{ByteSet(".!?\t")};
constexpr ByteTable sentence_marks{ByteSet(".!?")};
// The bytes that end the word after a sentence mark in rule 18's match.
constexpr ByteTable after_word_ends{ByteSet(" \t\n\r!?:;")};

bool is_line_break(char c) { return c == '\n' || c == '\v'; }

// The bytes a scan from `first` sees: none before it, the NUL at `length`.
struct Bytes {
  const char* text;
  size_t length;
  size_t first;
  char at(size_t i) const { return i < length ? text[i] : '\0'; }
};

// Whether the bytes before `end` close with a sentence mark, then closing
// brackets or double quotation marks, then blanks or TABs, as rule 17 and
// rule 16 take them before a line feed.
bool mark_before(const Bytes& b, size_t end) {
  size_t q = end;
  while (q > b.first && (b.text[q - 1] == '\t' || blank_bytes.has(b.text[q - 1]))) {
    if (b.text[q - 1] == '\t') return true;  // a TAB is a sentence mark of its own
    --q;
  }
  while (q > b.first && line_end_closers.has(b.text[q - 1])) --q;
  return q > b.first && stop_bytes.has(b.text[q - 1]);
}

// Whether the line feed at `p` is matched alone by rule 11, as far as its
// neighbours tell: no run of line breaks or ruler after it (rules 6, 7, 10),
// no sentence mark before it (rules 16, 17), and not the last byte of
// capitals between full stops (rule 13).
bool lone_line_feed(const Bytes& b, size_t p) {
  if (is_line_break(b.at(p + 1))) return false;
  size_t q = p + 1;
  while (q < b.length && blank_bytes.has(b.text[q])) ++q;
  if (q < b.length && b.text[q] == '\n') return false;
  if (p + 3 <= b.length && !alnum_bytes.has(b.at(p + 1)) && !alnum_bytes.has(b.at(p + 2)) &&
      !alnum_bytes.has(b.at(p + 3)))
    return false;
  // Back over the blanks and line breaks before it.
  size_t r = p;
  size_t first_break = p;
  while (r > b.first && (blank_bytes.has(b.text[r - 1]) || is_line_break(b.text[r - 1]))) {
    --r;
    if (is_line_break(b.text[r])) first_break = r;
  }
  if (first_break == p) {
    if (mark_before(b, p)) return false;
    return !(p >= b.first + 3 && cap_bytes.has(b.text[p - 1]) && b.text[p - 2] == '.' &&
             cap_bytes.has(b.text[p - 3]));
  }
  // The last of several line breaks: rule 16 takes them all after a mark,
  // up to blanks between the first and the rest.
  if (!mark_before(b, first_break)) return true;
  size_t s = first_break + 1;
  while (s < p && blank_bytes.has(b.text[s])) ++s;
  while (s < p && b.text[s] == '\n') ++s;
  return s != p;
}

// Whether a word ends with a sentence mark (and closing marks after it) as
// rule 18 looks for one; two full stops are none, three are.
bool ends_with_mark(const Bytes& b, size_t from, size_t end) {
  size_t m = end;
  while (m > from && closer_bytes.has(b.text[m - 1])) --m;
  if (m == from || !sentence_marks.has(b.text[m - 1])) return false;
  if (b.text[m - 1] != '.') return true;
  const bool two = m - from >= 2 && b.text[m - 2] == '.';
  const bool three = two && m - from >= 3 && b.text[m - 3] == '.';
  return !two || three;
}

// The first byte of rule 21 at or past `threshold` in a scan from b.first,
// or the first lone line feed past the line-feed limit before it, by a rough
// model of the matches near it: a word before a sentence mark is one match
// with the next word, which goes back when it starts with a capital; other
// bytes are matched one by one. Returns the offset after it; *from receives
// where the model started, *sure whether it met no sentence mark, whose
// verification it can only guess.
size_t byte_limit_cut(const Bytes& b, size_t threshold, bool line_mode, size_t* from, bool* sure) {
  // Start a few words back, where the matches are those of the model too.
  size_t s = threshold < b.length ? threshold : b.length;
  for (int words = 0; words < 3; ++words) {
    while (s > b.first && !white_bytes.has(b.text[s - 1])) --s;
    while (s > b.first && white_bytes.has(b.text[s - 1])) --s;
  }
  while (s > b.first && s < threshold && !white_bytes.has(b.text[s])) ++s;
  *from = s;
  *sure = true;
  size_t at = s;
  while (at < b.length) {
    const char c = b.text[at];
    if (white_bytes.has(c)) {
      if (c == '\n') {
        if (!line_mode && at >= b.first + line_feed_limit && lone_line_feed(b, at)) return at + 1;
      } else if (at >= threshold) {
        return at + 1;
      }
      ++at;
      continue;
    }
    size_t end = at;
    while (end < b.length && !white_bytes.has(b.text[end])) ++end;
    // Rule 18 also takes blanks between a word and its mark, as in "so ...".
    size_t mark = end;
    while (mark < b.length && blank_bytes.has(b.text[mark])) ++mark;
    size_t mark_end = mark;
    while (mark_end < b.length &&
           (sentence_marks.has(b.text[mark_end]) || closer_bytes.has(b.text[mark_end])))
      ++mark_end;
    if (mark > end && mark_end > mark &&
        (mark_end == b.length || white_bytes.has(b.text[mark_end])) &&
        ends_with_mark(b, mark, mark_end))
      end = mark_end;
    if (ends_with_mark(b, at, end)) {
      size_t next = end;
      while (next < b.length && blank_bytes.has(b.text[next])) ++next;
      if (next < b.length && b.text[next] == '\n' && mark_before(b, next)) {
        size_t line = next + 1;
        while (line < b.length && blank_bytes.has(b.text[line])) ++line;
        if (line < b.length && b.text[line] == '\n') {
          // Rule 16: the mark and the empty line after it, one match.
          while (line < b.length && b.text[line] == '\n') ++line;
          at = line;
          continue;
        }
        // Rule 17: the mark at the end of the line and the next line's
        // first word, which goes back at a sentence end (always in line mode).
        size_t word = next + 1;
        size_t word_end = word;
        while (word_end < b.length && !white_bytes.has(b.text[word_end])) ++word_end;
        if (line_mode) {
          while (word < b.length && (b.text[word] == ' ' || b.text[word] == '\t')) ++word;
          at = word;
          continue;
        }
        if (word_end >= threshold) *sure = false;
        size_t letter = word;
        while (letter < b.length && quote_bytes.has(b.text[letter])) ++letter;
        at = letter < b.length && upper_bytes.has(b.text[letter]) ? word : word_end;
        continue;
      }
      if (next > end && next < b.length && !white_bytes.has(b.text[next])) {
        size_t letter = next;
        while (letter < b.length && quote_bytes.has(b.text[letter])) ++letter;
        size_t word_end = next;
        while (word_end < b.length && !after_word_ends.has(b.text[word_end])) ++word_end;
        // Whether the next word goes back decides the cut only where that
        // word reaches the limit.
        if (word_end >= threshold) *sure = false;
        // A sentence end gives the next word back, to be matched again.
        at = letter < b.length && upper_bytes.has(b.text[letter]) ? next : word_end;
        continue;
      }
    }
    for (size_t k = std::max(at, threshold); k < end; ++k)
      if (!bracket_bytes.has(b.text[k])) return k + 1;
    at = end;
  }
  return b.length + 1;
}

}  // namespace

size_t likely_next_scan(const char* text, size_t length, size_t start, bool line_mode,
                        ScanProbe* probe) noexcept {
  const Bytes b{text, length, start};
  if (!line_mode) {
    // A line feed at p makes the scan p - start + 1 bytes long.
    const size_t last = std::min(length, start + byte_limit);
    for (size_t p = start + line_feed_limit; p < last;) {
      const void* found = std::memchr(text + p, '\n', last - p);
      if (found == nullptr) break;
      const size_t at = static_cast<size_t>(static_cast<const char*>(found) - text);
      if (lone_line_feed(b, at)) return at + 1;
      p = at + 1;
    }
  }
  size_t from = start;
  bool sure = true;
  const size_t cut = byte_limit_cut(b, start + byte_limit, line_mode, &from, &sure);
  if (!sure && probe != nullptr && from > start) {
    const size_t found = probe->next_scan(text, length, start, from);
    if (found > start) return found;
  }
  return cut;
}

namespace {

// How far past the byte limit a probe reads: the cut lies a few words past it.
constexpr size_t probe_reach = 512;

}  // namespace

size_t CoreProbe::next_scan(const char* text, size_t length, size_t start, size_t from) {
  if (!opened_) {
    opened_ = true;
    usable_ = runner_.open(language_, line_mode_, nullptr) == SEGTEXT_OK;
  }
  if (!usable_ || from <= start || from > length) return 0;
  const size_t window_end = std::min(length, start + byte_limit + probe_reach);
  try {
    bytes_.assign(from - start, ' ');
    bytes_.append(text + from, window_end - from);
  } catch (...) {
    return 0;
  }
  struct : CoreObserver {
    void sentence_end(int64_t) override {}
    void scan_start(int64_t) override {}
  } ignore;
  size_t next = 0;
  if (runner_.run(bytes_.c_str(), bytes_.size(), 0, 1, ignore, &next) != SEGTEXT_OK) return 0;
  // A scan that ran to the end of the copy shows nothing, unless the text
  // ends there too.
  if (next >= bytes_.size() && window_end < length) return 0;
  return start + next;
}

namespace {

// A stretch of the text that one thread runs: from a start that is most
// likely a scan start of the whole-text run, to the first scan start at or
// after `stop`.
struct Piece {
  size_t from = 0;
  size_t stop = 0;
  std::vector<int64_t> ends;
  std::vector<int64_t> starts;  // every scan start, `from` first
  size_t next = 0;              // where the piece's run goes on
  int32_t status = SEGTEXT_OK;
  segtext_error error{};
  bool done = false;
};

// The ends and scan starts of a piece's run. Nothing may be thrown through
// the core's frames, so a failure to keep one is noted instead.
class PieceObserver final : public CoreObserver {
 public:
  explicit PieceObserver(Piece& piece) : piece_(piece) {}
  void sentence_end(int64_t end) override {
    try {
      piece_.ends.push_back(end);
    } catch (...) {
      failed_ = true;
    }
  }
  void scan_start(int64_t at) override {
    // A run resumed at its last scan start names that start again.
    if (!piece_.starts.empty() && piece_.starts.back() == at) return;
    try {
      piece_.starts.push_back(at);
    } catch (...) {
      failed_ = true;
    }
  }
  bool failed() const { return failed_; }

 private:
  Piece& piece_;
  bool failed_ = false;
};

// One plan of pieces. A round that a missed piece ends stays alive while
// its pieces still run, so that the next round need not wait for them.
struct Round {
  explicit Round(size_t count) : pieces(std::make_unique<Piece[]>(count)) {}
  std::unique_ptr<Piece[]> pieces;
  size_t published = 0;  // pieces with their start (under the engine's mutex)
  size_t taken = 0;      // pieces a worker has taken (under the engine's mutex)
  // Pieces at or past this index are no longer wanted.
  std::atomic<size_t> wanted_below{SIZE_MAX};
};

// The threads of a call: as many as could be started, each running the same
// body; on leaving, `stop` tells them to end and they are joined.
class WorkerThreads {
 public:
  explicit WorkerThreads(std::function<void()> stop) : stop_(std::move(stop)) {}
  ~WorkerThreads() {
    if (threads_.empty()) return;
    stop_();
    for (std::thread& thread : threads_) thread.join();
  }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts up to `count` threads; how many there are.
  size_t start(size_t count, const std::function<void()>& body) {
    try {
      while (threads_.size() < count) threads_.emplace_back(body);
    } catch (...) {
    }
    return threads_.size();
  }
  size_t size() const { return threads_.size(); }

 private:
  std::function<void()> stop_;
  std::vector<std::thread> threads_;
};

// The threads a call asks for, 0 meaning the machine's: no more than four a
// processor, since each holds a core handle and more only wait.
unsigned usable_threads(unsigned threads) {
  const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
  return threads == 0 ? machine : std::min(threads, 4 * machine);
}

// How much a piece runs between looks at whether it is still wanted.
constexpr size_t step_bytes = size_t{1} << 20;

class Engine {
 public:
  Engine(const segtext_language& language, bool line_mode, const char* text, size_t length,
         size_t stop, const ParallelTuning& tuning)
      : language_(language),
        line_mode_(line_mode),
        text_(text),
        length_(length),
        stop_(stop),
        tuning_(tuning) {}

  // The ends to `observer`, the first scan start at or after the stop to *next.
  int32_t run(unsigned threads, CoreObserver& observer, size_t* next, ParallelStats& stats,
              segtext_error* error);

 private:
  void work();
  void run_piece(CoreRunner& runner, Round& round, size_t index);
  // Plans a round of pieces from `anchor` over `span` bytes; the pieces go
  // to the workers as their starts are found.
  void plan(size_t anchor, size_t span, size_t pieces);
  // Waits for piece `index` of the round.
  Piece& wait_for(size_t index);
  // Drops the round's pieces from `index` on; those running stop soon.
  void drop_from(size_t index);

  const segtext_language& language_;
  const bool line_mode_;
  const char* const text_;
  const size_t length_;
  const size_t stop_;
  const ParallelTuning tuning_;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable piece_done_;
  std::shared_ptr<Round> round_;  // the current round
  bool quit_ = false;
  CoreProbe probe_{language_, line_mode_};  // the planner's
};

void Engine::work() {
  CoreRunner runner;
  segtext_error open_error{};
  const int32_t opened = runner.open(language_, line_mode_, &open_error);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return quit_ || (round_ && round_->taken < round_->published); });
    if (quit_) return;
    const std::shared_ptr<Round> round = round_;
    const size_t index = round->taken++;
    Piece& piece = round->pieces[index];
    if (index < round->wanted_below.load(std::memory_order_relaxed)) {
      lock.unlock();
      if (opened == SEGTEXT_OK) {
        run_piece(runner, *round, index);
      } else {
        piece.status = opened;
        piece.error = open_error;
        piece.next = piece.from;
      }
      lock.lock();
    }
    piece.done = true;
    piece_done_.notify_all();
  }
}

void Engine::run_piece(CoreRunner& runner, Round& round, size_t index) {
  Piece& piece = round.pieces[index];
  PieceObserver observer(piece);
  try {
    // Room for an end every 64 bytes or so saves most of the growing.
    const size_t span = std::min(piece.stop, length_) - piece.from;
    piece.ends.reserve(span / 64 + 16);
    piece.starts.reserve(span / line_feed_limit + 16);
  } catch (...) {
    piece.status = SEGTEXT_NO_MEMORY;
    piece.next = piece.from;
    return;
  }
  size_t at = piece.from;
  while (at < piece.stop && at < length_) {
    if (index >= round.wanted_below.load(std::memory_order_relaxed)) break;
    const size_t step_stop = piece.stop - at > step_bytes ? at + step_bytes : piece.stop;
    size_t next = at;
    const int32_t status = runner.run(text_, length_, at, step_stop, observer, &next);
    if (status != SEGTEXT_OK || observer.failed()) {
      piece.status = SEGTEXT_NO_MEMORY;
      break;
    }
    at = next;
  }
  piece.next = at;
}

void Engine::plan(size_t anchor, size_t span, size_t pieces) {
  auto round = std::make_shared<Round>(pieces);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    round_ = round;
  }
  // The round's last piece runs to the stop when the round reaches it.
  const size_t end = std::min(stop_, length_) - anchor <= span ? stop_ : anchor + span;
  size_t start = anchor;
  for (size_t k = 0; k < pieces; ++k) {
    // Each piece runs to the first scan start at or past its target; the
    // next one starts at the first guessed scan start there, which is the
    // same place wherever the guesses are right.
    size_t target = k + 1 == pieces ? end : anchor + span / pieces * (k + 1);
    size_t next_start = start;
    if (k + 1 < pieces) {
      while (next_start < target) {
        const size_t guess = likely_next_scan(text_, length_, next_start, line_mode_, &probe_);
        next_start = guess > next_start ? guess : next_start + 1;
      }
      // The guesses ran out of text: this piece is the round's last.
      if (next_start >= length_) target = end;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      round->pieces[k].from = start;
      round->pieces[k].stop = target;
      ++round->published;
    }
    work_ready_.notify_one();
    if (target == end) break;
    start = next_start;
  }
}

Piece& Engine::wait_for(size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  piece_done_.wait(lock, [&] { return round_->pieces[index].done; });
  return round_->pieces[index];
}

void Engine::drop_from(size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  round_->wanted_below.store(index, std::memory_order_relaxed);
  round_->published = std::max(round_->taken, std::min(round_->published, index));
}

int32_t Engine::run(unsigned threads, CoreObserver& observer, size_t* next, ParallelStats& stats,
                    segtext_error* error) {
  WorkerThreads workers([this] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (round_) round_->wanted_below.store(0, std::memory_order_relaxed);
      quit_ = true;
    }
    work_ready_.notify_all();
  });
  if (workers.start(threads, [this] { work(); }) == 0) return fail(error, SEGTEXT_NO_MEMORY);
  stats.threads = workers.size();

  const size_t most_pieces = std::max<size_t>(1, workers.size() * tuning_.pieces_per_thread);
  size_t frontier = 0;  // a scan start of the whole-text run: all before it is delivered
  const size_t reach = std::min(stop_, length_);
  size_t span = reach;
  const auto finish = [&](int32_t status) {
    if (next != nullptr) *next = frontier;
    return status;
  };
  while (frontier < reach) {
    const size_t anchor = frontier;
    span = std::min(span, reach - anchor);
    const size_t pieces =
        std::clamp<size_t>(span / std::max<size_t>(tuning_.min_piece, 1), 1, most_pieces);
    ++stats.rounds;
    plan(anchor, span, pieces);
    bool missed = false;
    for (size_t k = 0; k < pieces; ++k) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (k >= round_->published) break;  // the plan ended early
      }
      Piece& piece = wait_for(k);
      // Where the whole-text run and this piece's run have a scan start in
      // common: its start, or the next scan start of the whole-text run when
      // the piece's run has one there too.
      size_t join = piece.from;
      if (piece.from != frontier) {
        if (!std::binary_search(piece.starts.begin(), piece.starts.end(),
                                static_cast<int64_t>(frontier))) {
          ++stats.missed;
          drop_from(k);
          missed = true;
          break;
        }
        join = frontier;
        ++stats.met_later;
      } else if (k > 0) {
        ++stats.guessed_right;
      }
      ++stats.pieces;
      for (auto end =
               std::upper_bound(piece.ends.begin(), piece.ends.end(), static_cast<int64_t>(join));
           end != piece.ends.end(); ++end)
        observer.sentence_end(*end);
      frontier = piece.next;
      if (piece.status != SEGTEXT_OK) {
        drop_from(0);
        if (error != nullptr && piece.error.status != SEGTEXT_OK) {
          *error = piece.error;
          return finish(piece.status);
        }
        return finish(fail(error, piece.status));
      }
      if (frontier >= reach) break;
    }
    if (missed) {
      // Run the next round over twice what this one got right, the
      // pieces' smallest size at least: a text whose guesses often fail
      // gets short rounds.
      const size_t good = frontier - anchor;
      span = std::max(2 * good, tuning_.min_piece * most_pieces);
    } else {
      span = span * 2;
    }
  }
  return finish(SEGTEXT_OK);
}

}  // namespace

int32_t parallel_ends(const segtext_language& language, bool line_mode, const char* text,
                      size_t length, size_t stop, unsigned threads, CoreObserver& observer,
                      size_t* next, ParallelStats* stats, segtext_error* error,
                      const ParallelTuning& tuning) noexcept {
  clear_error(error);
  ParallelStats own_stats;
  ParallelStats& kept = stats != nullptr ? *stats : own_stats;
  kept = ParallelStats{};
  threads = usable_threads(threads);
  try {
    if (threads > 1 && std::min(length, stop) >= 2 * tuning.min_piece) {
      Engine engine(language, line_mode, text, length, stop, tuning);
      return engine.run(threads, observer, next, kept, error);
    }
    // Too little text to share: one run on the calling thread.
    CoreRunner runner;
    if (const int32_t status = runner.open(language, line_mode, error); status != SEGTEXT_OK)
      return status;
    kept.pieces = 1;
    kept.rounds = 1;
    struct EndsOnly final : CoreObserver {
      CoreObserver& to;
      explicit EndsOnly(CoreObserver& observer) : to(observer) {}
      void sentence_end(int64_t end) override { to.sentence_end(end); }
      void scan_start(int64_t) override {}
    } ends_only(observer);
    const int32_t status = runner.run(text, length, 0, stop, ends_only, next);
    return status == SEGTEXT_OK ? status : fail(error, status);
  } catch (...) {
    return fail(error, SEGTEXT_NO_MEMORY);
  }
}

}  // namespace segtext

namespace segtext {

namespace {

// Pieces of at least this many input bytes are decoded on a thread each.
constexpr size_t decode_piece_min = size_t{1} << 20;

struct DecodedPiece {
  size_t from = 0;  // in the input
  size_t to = 0;
  std::unique_ptr<Buffer> out;  // freed once placed, by the thread that placed it
  std::vector<MapEntry> map;
  Decoder::Result result{};
  Place end;   // where its decoder stood at its end
  Place base;  // where it starts in the whole
  size_t entries_before = 0;
  // The bytes that run one to one from the last entry before the piece (or
  // the start) to the piece's first entry: its first entry's gap in the
  // whole, less what the filler entries before it take.
  int64_t run_before_first = 0;
  size_t fillers = 0;
  bool ok = false;
};

// The filler entries (one ASCII byte each) that a run of one-to-one bytes
// longer than an entry's gap needs before the entry that ends it.
size_t fillers_for(int64_t run) {
  constexpr int64_t step = int64_t{UINT32_MAX} + 1;
  return run > int64_t{UINT32_MAX}
             ? static_cast<size_t>((run - int64_t{UINT32_MAX} + step - 1) / step)
             : 0;
}

// Runs body(k) for k in [0, count) on up to `threads` threads, the calling
// one among them.
void for_each_piece(size_t count, unsigned threads, const std::function<void(size_t)>& body) {
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) body(k);
  };
  WorkerThreads workers([] {});
  workers.start(std::min<size_t>(threads, count) - 1, work);
  work();
}

}  // namespace

bool parallel_decode(const DecodeOptions& options, const char* text, size_t length,
                     unsigned threads, Buffer& out, std::vector<MapEntry>& map,
                     Decoder::Result* result) noexcept {
  if (threads <= 1 || length < 2 * decode_piece_min) {
    Decoder decoder(options);
    return decoder.decode(text, length, true, out, map, result);
  }
  try {
    // Cut after an ASCII byte: nothing before it looks past it, and
    // nothing after it looks back, so the pieces decode as the whole does.
    std::vector<size_t> cuts{0};
    const size_t count = std::min<size_t>(size_t{threads} * 2, length / decode_piece_min);
    for (size_t k = 1; k < count; ++k) {
      size_t at = std::max(length / count * k, cuts.back() + 1);
      while (at < length && options.utf8 && (static_cast<unsigned char>(text[at - 1]) & 0x80) != 0)
        ++at;
      if (at >= length) break;
      cuts.push_back(at);
    }
    cuts.push_back(length);
    const size_t pieces = cuts.size() - 1;
    auto decoded = std::make_unique<DecodedPiece[]>(pieces);
    for_each_piece(pieces, threads, [&](size_t k) {
      DecodedPiece& piece = decoded[k];
      piece.from = cuts[k];
      piece.to = cuts[k + 1];
      Decoder decoder(options);
      piece.out.reset(new (std::nothrow) Buffer);
      if (piece.out == nullptr) return;  // not ok: out of memory
      piece.ok = decoder.decode(text + piece.from, piece.to - piece.from, true, *piece.out,
                                piece.map, &piece.result);
      piece.end = decoder.where();
    });
    // The pieces up to the first that stopped, each placed after the ones
    // before it.
    size_t last = 0;
    Place base;
    size_t entries = 0;
    int64_t run = 0;  // one-to-one bytes since the last entry so far
    for (;; ++last) {
      DecodedPiece& piece = decoded[last];
      if (!piece.ok) return false;
      piece.base = base;
      base = {base.out + piece.end.out, base.byte + piece.end.byte, base.cp + piece.end.cp,
              base.u16 + piece.end.u16};
      if (piece.map.empty()) {
        run += piece.end.byte;
      } else {
        piece.run_before_first = run + piece.map.front().gap;
        piece.fillers = fillers_for(piece.run_before_first);
        int64_t last_end = 0;  // in the piece, after its last entry's character
        for (const MapEntry& entry : piece.map) last_end += int64_t{entry.gap} + entry.length;
        run = piece.end.byte - last_end;
      }
      piece.entries_before = entries;
      entries += piece.fillers + piece.map.size();
      if (piece.result.stop != Decoder::Stop::done || last + 1 == pieces) break;
    }
    if (!out.reserve_more(static_cast<size_t>(base.out) + 16)) return false;
    const size_t out_start = out.size();
    const size_t map_start = map.size();
    map.resize(map_start + entries);
    for_each_piece(last + 1, threads, [&](size_t k) {
      DecodedPiece& piece = decoded[k];
      std::memcpy(out.data() + out_start + piece.base.out, piece.out->data(), piece.out->size());
      piece.out.reset();
      if (piece.map.empty()) return;
      // Entries count from the one before them: only a piece's first entry
      // changes, to count from the last entry of the pieces before it.
      MapEntry* to = map.data() + map_start + piece.entries_before;
      int64_t first_run = piece.run_before_first;
      for (size_t f = 0; f < piece.fillers; ++f) {
        *to++ = {UINT32_MAX, 1, 1, 1, 0};
        first_run -= int64_t{UINT32_MAX} + 1;
      }
      std::memcpy(to, piece.map.data(), piece.map.size() * sizeof(MapEntry));
      to->gap = static_cast<uint32_t>(first_run);
      std::vector<MapEntry>().swap(piece.map);
    });
    out.grow_to(out_start + static_cast<size_t>(base.out));
    *result = {decoded[last].result.stop, decoded[last].from + decoded[last].result.consumed};
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

// A text with at least twice this many cuts has its cutting shared out.
constexpr size_t cut_range_min = size_t{1} << 15;

// Spans kept until their turn comes: of a range of cuts (without the one
// that primes its cutter, the sentence before the range), or of a text of
// a batch.
class SpanList final : public SpanSink {
 public:
  bool take(int64_t start, int64_t end) override {
    if (priming) return true;
    try {
      spans.push_back({start, end});
      return true;
    } catch (...) {
      failed = true;
      return false;
    }
  }
  std::vector<segtext_span> spans;
  bool priming = false;
  bool failed = false;
};

}  // namespace

int32_t parallel_cut(const CutText& text, SpanSink& sink, unsigned threads) noexcept {
  const std::vector<int64_t>& ends = *text.ends;
  const auto from = static_cast<int64_t>(text.from);
  const auto last = static_cast<int64_t>(text.to);
  // The i-th cut: an end, clamped to the text, and last the text's end.
  const auto cut_at = [&](size_t i) {
    if (i == ends.size()) return last;
    const int64_t at = from + ends[i];
    return at < last ? at : last;
  };
  const size_t cuts = ends.size() + 1;
  if (threads <= 1 || cuts < 2 * cut_range_min) {
    SpanMapper mapper(text.map);
    SentenceCutter cutter(&mapper, text.unit, &sink);
    cutter.begin(text.data, 0, from);
    for (size_t i = 0; i < cuts; ++i)
      if (!cutter.cut(cut_at(i))) return SEGTEXT_STOPPED;
    return SEGTEXT_OK;
  }
  try {
    // A cutter's state after a cut is where that cut fell, and its map walk
    // answers alike from any earlier entry; so a range's cutter, put after
    // the cut before the range, cuts it as the one cutter would.
    const size_t ranges = std::min<size_t>(size_t{threads} * 2, cuts / cut_range_min);
    auto found = std::make_unique<SpanList[]>(ranges);
    for_each_piece(ranges, threads, [&](size_t r) {
      const size_t first = cuts / ranges * r;
      const size_t end = r + 1 == ranges ? cuts : cuts / ranges * (r + 1);
      SpanList& spans = found[r];
      SpanMapper mapper(text.map);
      SentenceCutter cutter(&mapper, text.unit, &spans);
      cutter.begin(text.data, 0, from);
      if (first > 0) {
        spans.priming = true;
        cutter.cut(cut_at(first - 1));
        spans.priming = false;
      }
      try {
        spans.spans.reserve(end - first);
      } catch (...) {
        spans.failed = true;
        return;
      }
      for (size_t i = first; i < end; ++i)
        if (!cutter.cut(cut_at(i))) return;
    });
    for (size_t r = 0; r < ranges; ++r)
      if (found[r].failed) return SEGTEXT_NO_MEMORY;
    for (size_t r = 0; r < ranges; ++r)
      for (const segtext_span& span : found[r].spans)
        if (!sink.take(span.start, span.end)) return SEGTEXT_STOPPED;
    return SEGTEXT_OK;
  } catch (...) {
    return SEGTEXT_NO_MEMORY;
  }
}

size_t after_empty_line(const char* data, size_t size, size_t at) noexcept {
  for (size_t k = at; k < size; ++k) {
    const void* feed = std::memchr(data + k, '\n', size - k);
    if (feed == nullptr) return 0;
    k = static_cast<size_t>(static_cast<const char*>(feed) - data);
    size_t j = k + 1;
    while (j < size && (data[j] == ' ' || data[j] == '\t' || data[j] == '\r')) ++j;
    if (j < size && data[j] == '\n') return j + 1;
  }
  return 0;
}

namespace {

// A text shorter than this is refined by one stream; longer ones are cut into
// chunks of at least this much.
constexpr size_t refine_chunk_min = size_t{1} << 20;
// What a chunk other than the last reads past its end: the refinement of its
// last paragraph looks a little past the empty line after it.
constexpr size_t refine_lookahead = size_t{1} << 14;

// One chunk [from, to) of a text that is refined on the threads, with its
// refined ends (counted from the text's start).
struct RefinedChunk {
  size_t from = 0;
  size_t to = 0;
  std::vector<int64_t> ends;
  bool done = false;
};

// Refines `chunk` of the complete text [0, size) whose faithful ends are
// `faithful`, as one stream over the whole text does there: the chunk
// starts just after an empty line (or at 0), and one that is not the last
// ends just after one and gives only the ends before it.
void refine_chunk(const refine::Refiner& refiner, refine::LineBreaks policy, const char* text,
                  size_t size, const std::vector<int64_t>& faithful, RefinedChunk& chunk) {
  const bool last = chunk.to == size;
  const size_t held = last ? size : std::min(size, chunk.to + refine_lookahead);
  const auto from = static_cast<int64_t>(chunk.from);
  const auto first = std::upper_bound(faithful.begin(), faithful.end(), from);
  const auto past =
      last ? faithful.end() : std::upper_bound(first, faithful.end(), static_cast<int64_t>(held));
  std::vector<int64_t> shifted;
  shifted.reserve(static_cast<size_t>(past - first));
  for (auto end = first; end != past; ++end) shifted.push_back(*end - from);
  refine::Stream stream(refiner, policy);
  std::vector<refine::StreamEnd> refined;
  const auto stop = static_cast<int64_t>(chunk.to - chunk.from);
  stream.advance(std::string_view(text + chunk.from, held - chunk.from), 0, shifted, stop, last,
                 &refined);
  chunk.ends.reserve(refined.size());
  for (const refine::StreamEnd& end : refined) {
    if (!last && end.offset >= stop) break;
    chunk.ends.push_back(from + end.offset);
  }
  chunk.done = true;
}

}  // namespace

bool parallel_refine(const segtext_language& language, bool line_mode,
                     const refine::Refiner& refiner, refine::LineBreaks policy, const char* text,
                     size_t size, std::vector<int64_t>& ends, unsigned threads,
                     int32_t* status) noexcept {
  if (threads <= 1 || size < 2 * refine_chunk_min) return false;
  try {
    // Cuts near equal shares, each just past the first empty line at or
    // after its share's start; none past the last empty line.
    const size_t wanted = std::min<size_t>(threads, size / refine_chunk_min);
    std::vector<RefinedChunk> chunks(1);
    for (size_t k = 1; k < wanted; ++k) {
      const size_t target = std::max(size / wanted * k, chunks.back().from + refine_chunk_min);
      if (target >= size) break;
      const size_t cut = after_empty_line(text, size, target);
      if (cut == 0 || cut >= size) break;
      chunks.back().to = cut;
      chunks.emplace_back().from = cut;
    }
    chunks.back().to = size;
    if (chunks.size() == 1) return false;
    // The first chunk has the caller's refiner; the others a core handle of
    // their own each, for the tokenizer's state. A chunk that could not get
    // one is refined on the calling thread afterwards.
    for_each_piece(chunks.size(), threads, [&](size_t k) {
      try {
        if (k == 0) {
          refine_chunk(refiner, policy, text, size, ends, chunks[k]);
          return;
        }
        CoreRunner runner;
        segtext_error error{};
        if (runner.open(language, line_mode, &error) != SEGTEXT_OK) return;
        const refine::Refiner own(language.code, runner.tokenizer(), runner.morph());
        refine_chunk(own, policy, text, size, ends, chunks[k]);
      } catch (...) {
        chunks[k].ends.clear();
        chunks[k].done = false;
      }
    });
    size_t count = 0;
    for (RefinedChunk& chunk : chunks) {
      if (!chunk.done) refine_chunk(refiner, policy, text, size, ends, chunk);
      count += chunk.ends.size();
    }
    ends.clear();
    ends.reserve(count);
    for (const RefinedChunk& chunk : chunks)
      ends.insert(ends.end(), chunk.ends.begin(), chunk.ends.end());
    *status = SEGTEXT_OK;
  } catch (...) {
    *status = SEGTEXT_NO_MEMORY;
  }
  return true;
}

namespace {

// The whole-text runs of the parallel path: on the threads, or on the
// handle's own core runner where the text is too short to share.
class ParallelWholeRun final : public WholeRun {
 public:
  ParallelWholeRun(const segtext_language& language, segtext_segmenter& segmenter, unsigned threads)
      : language_(language), segmenter_(segmenter), threads_(threads) {}

  bool decode(const DecodeOptions& options, const char* text, size_t length, Buffer& out,
              std::vector<MapEntry>& map, Decoder::Result* result) override {
    return parallel_decode(options, text, length, threads_, out, map, result);
  }

  int32_t cut(const CutText& text, SpanSink& sink) override {
    return parallel_cut(text, sink, threads_);
  }

  // A search of a long text on the threads: a scan of it all was the
  // calling thread's longest step of its own. Its start is searched first
  // and alone, so that texts with many NULs start no threads for each.
  const char* find_nul(const char* data, size_t size) override {
    constexpr size_t alone = size_t{8} << 20;
    const size_t first = std::min(size, alone);
    if (const void* nul = std::memchr(data, '\0', first); nul != nullptr || first == size)
      return static_cast<const char*>(nul);
    const char* const rest = data + first;
    const size_t left = size - first;
    const size_t pieces = std::min<size_t>(threads_, left / alone + 1);
    if (pieces <= 1) return static_cast<const char*>(std::memchr(rest, '\0', left));
    std::unique_ptr<const char*[]> found;
    try {
      found = std::make_unique<const char*[]>(pieces);
      for_each_piece(pieces, threads_, [&](size_t k) {
        const size_t from = left / pieces * k;
        const size_t to = k + 1 == pieces ? left : left / pieces * (k + 1);
        found[k] = static_cast<const char*>(std::memchr(rest + from, '\0', to - from));
      });
    } catch (...) {  // no memory for the threads: the one scan
      return static_cast<const char*>(std::memchr(rest, '\0', left));
    }
    for (size_t k = 0; k < pieces; ++k)
      if (found[k] != nullptr) return found[k];
    return nullptr;
  }

  bool refine_complete(const refine::Refiner& refiner, refine::LineBreaks policy, const char* text,
                       size_t size, std::vector<int64_t>& ends, int32_t* status) override {
    return parallel_refine(language_, segmenter_.settings.line_mode, refiner, policy, text, size,
                           ends, threads_, status);
  }

  int32_t run(const char* text, size_t length, size_t stop, CoreObserver& observer,
              size_t* next) override {
    const ParallelTuning tuning;
    if (threads_ == 1 || std::min(length, stop) < 2 * tuning.min_piece)
      return segmenter_.runner.run(text, length, 0, stop, observer, next);
    return parallel_ends(language_, segmenter_.settings.line_mode, text, length, stop, threads_,
                         observer, next, nullptr, nullptr, tuning);
  }

 private:
  const segtext_language& language_;
  segtext_segmenter& segmenter_;
  const unsigned threads_;
};

// What a whole-text call checks of a text before it runs.
int32_t check_text(const char* text, size_t length, segtext_error* error) {
  if (text == nullptr && length > 0) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  if (length > SIZE_MAX / 2) return fail(error, SEGTEXT_TOO_LARGE);
  return SEGTEXT_OK;
}

// A handle of the call's own, freed with it.
struct OwnHandle {
  segtext_segmenter* handle = nullptr;
  ~OwnHandle() { segtext_segmenter_destroy(handle); }
};

// One text of a batch, from a worker to the calling thread.
struct BatchSlot {
  SpanList list;
  int32_t status = SEGTEXT_OK;
  segtext_error error{};
  bool done = false;
};

// Many texts on several threads: the workers take them in order, at most
// `window` ahead of the one the calling thread hands out, so that what waits
// for its turn stays bounded.
class Batch {
 public:
  Batch(segtext_language* language, const segtext_options* options, const segtext_text* texts,
        size_t count, size_t window)
      : language_(language),
        options_(options),
        texts_(texts),
        count_(count),
        window_(window),
        slots_(std::make_unique<BatchSlot[]>(window)) {}

  int32_t run(size_t threads, segtext_batch_callback callback, void* user_data,
              segtext_error* error);

 private:
  void work();

  segtext_language* const language_;
  const segtext_options* const options_;
  const segtext_text* const texts_;
  const size_t count_;
  const size_t window_;
  std::unique_ptr<BatchSlot[]> slots_;
  std::mutex mutex_;
  std::condition_variable text_ready_;
  std::condition_variable room_;
  size_t taken_ = 0;      // texts a worker has taken
  size_t delivered_ = 0;  // texts handed out
  bool quit_ = false;
};

void Batch::work() {
  OwnHandle own;
  segtext_error create_error{};
  const int32_t created = segtext_segmenter_create(language_, options_, &own.handle, &create_error);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    room_.wait(lock, [&] { return quit_ || (taken_ < count_ && taken_ < delivered_ + window_); });
    if (quit_) return;
    const size_t index = taken_++;
    BatchSlot& slot = slots_[index % window_];  // emptied when it was handed out
    lock.unlock();
    const segtext_text& text = texts_[index];
    if (created != SEGTEXT_OK) {
      slot.status = created;
      slot.error = create_error;
    } else if (const int32_t checked = check_text(text.bytes, text.length, &slot.error);
               checked != SEGTEXT_OK) {
      slot.status = checked;
    } else {
      slot.status = segment_whole(*own.handle, text.bytes, text.length, slot.list, &slot.error);
      if (slot.list.failed) slot.status = fail(&slot.error, SEGTEXT_NO_MEMORY);
    }
    lock.lock();
    slot.done = true;
    text_ready_.notify_all();
  }
}

int32_t Batch::run(size_t threads, segtext_batch_callback callback, void* user_data,
                   segtext_error* error) {
  WorkerThreads workers([this] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    room_.notify_all();
  });
  if (workers.start(threads, [this] { work(); }) == 0) return fail(error, SEGTEXT_NO_MEMORY);
  for (size_t index = 0; index < count_; ++index) {
    BatchSlot& slot = slots_[index % window_];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      text_ready_.wait(lock, [&] { return slot.done; });
    }
    int32_t status = slot.status;
    for (const segtext_span& span : slot.list.spans) {
      if (callback(user_data, index, span.start, span.end) != 0) {
        status = fail(error, SEGTEXT_STOPPED);
        break;
      }
    }
    if (status != SEGTEXT_OK) {
      if (error != nullptr) {
        if (status != SEGTEXT_STOPPED) *error = slot.error;
        error->index = static_cast<int64_t>(index);
      }
      return status;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot = BatchSlot{};
      ++delivered_;
    }
    room_.notify_all();
  }
  return SEGTEXT_OK;
}

// How many texts a batch's workers may run ahead of the one handed out.
constexpr size_t batch_window_per_thread = 4;

}  // namespace
}  // namespace segtext

using namespace segtext;

extern "C" SEGTEXT_API int32_t segtext_segment_parallel(
    segtext_language* language, const segtext_options* options, const char* text, size_t length,
    unsigned threads, segtext_sentence_callback callback, void* user_data,
    segtext_error* error) noexcept {
  clear_error(error);
  if (language == nullptr || callback == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  if (const int32_t status = check_text(text, length, error); status != SEGTEXT_OK) return status;
  OwnHandle own;
  if (const int32_t status = segtext_segmenter_create(language, options, &own.handle, error);
      status != SEGTEXT_OK)
    return status;
  ParallelWholeRun whole_run(*language, *own.handle, usable_threads(threads));
  CallbackSink sink(callback, user_data);
  return segment_whole(*own.handle, text, length, sink, error, &whole_run);
}

namespace {
struct BatchText {
  segtext_batch_callback callback;
  void* user_data;
  size_t index;
};
int batch_sentence(void* data, int64_t start, int64_t end) {
  const auto* text = static_cast<const BatchText*>(data);
  return text->callback(text->user_data, text->index, start, end);
}
}  // namespace

extern "C" SEGTEXT_API int32_t segtext_segment_batch(
    segtext_language* language, const segtext_options* options, const segtext_text* texts,
    size_t count, unsigned threads, segtext_batch_callback callback, void* user_data,
    segtext_error* error) noexcept {
  clear_error(error);
  if (language == nullptr || (texts == nullptr && count > 0) || callback == nullptr)
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  const size_t workers = std::min<size_t>(usable_threads(threads), count);
  if (workers > 1) {
    try {
      Batch batch(language, options, texts, count, workers * batch_window_per_thread);
      return batch.run(workers, callback, user_data, error);
    } catch (...) {
      return fail(error, SEGTEXT_NO_MEMORY);
    }
  }
  // One text, or one thread: the calling thread does it all.
  OwnHandle own;
  if (const int32_t status = segtext_segmenter_create(language, options, &own.handle, error);
      status != SEGTEXT_OK)
    return status;
  int32_t status = SEGTEXT_OK;
  for (size_t k = 0; k < count && status == SEGTEXT_OK; ++k) {
    BatchText text{callback, user_data, k};
    status =
        segtext_segment(own.handle, texts[k].bytes, texts[k].length, batch_sentence, &text, error);
    if (status != SEGTEXT_OK && error != nullptr) error->index = static_cast<int64_t>(k);
  }
  return status;
}
