// The matching step's memory of failed walks, and the per-state facts that
// the walk tests. Included by match.cc alone (see there).
//
// What it buys:
//
// - One test per state. A walk's inner loop reads a byte, looks up its column,
//   moves, and tests one byte of flags (StepFlags): the state's kind bits and
//   whether it accepts. Most states of a walk need nothing and the test is
//   all. Guarded by static_asserts that the flag bits do not overlap the kind
//   bits and that every final state accepts (final_states_accept), so that one
//   range test stops the loop on the dead and the final states alike.
// - A match settled by its first bytes (alone_before). A byte that accepts and
//   after which the next byte ends every rule, as a line feed before a word, is
//   the match without a walk; the pair table of single_bytes.h asks the same
//   test. It reads no byte the faithful step (faithful_match) would not.
// - The memo. Per buffered byte, a state from which a walk was seen to fail
//   there; a walk that reaches that byte in that state stops. Only states on
//   a cycle are noted (rule_kind_cycle, written by the generator), so the
//   notes are few, and with them the step is linear in the text: in a line of
//   lower-case words the walk from each word after a blank would read on to
//   the line's end, the square of its length in all; with the memo and the
//   quiet stretches of single_bytes.h a 1 MB such line runs at about 3 GB/s.
//   Each entry keeps where its walk stopped (`stops`) and whether it ran on to
//   the end of the text (reaches_end_bit), so a walk cut short still makes the
//   reads and the silent refill of the walk it stands for. Guarded by: the
//   start state is no cycle or loop state (a stopped walk has read a byte of
//   its match), and no state number reaches reaches_end_bit.
// - Lasting failures. The body of a marked block fails at every byte after one
//   where it failed (rule_kind_failure_lasts, proved by the generator), so it
//   is noted once per text instead of once per byte: prose with a block opened
//   before every line and never closed runs at 1.8 times the plain samples'
//   time per byte instead of the square of its length. Guarded by
//   lasting_failures_run_to_end: such a state and every state its failing
//   walks pass go on at every byte, so the walk it stands for runs to the end.
// - Failing loop runs. A failed walk that crossed a long run of a loop state
//   notes the failure in the run (mark_failing_run), not in the memo over
//   every byte of it, which walks in other states would overwrite and the
//   next failure would fill again: `? (.` repeated went from under 0.1 MB/s
//   to about 40 MB/s with it. Guarded with loop_runs.h's shortest_noted_run
//   <= longest_marked_run: a run long enough to be marked so is a noted one.
// - Carried scans. In a text carried from scan to scan, a walk stopped by what
//   an earlier scan learnt may stand for a walk that read past the bytes
//   delivered so far; read_through makes those deliveries first. It buys
//   nothing by itself: it keeps the memo, runs and failures valid for the whole
//   call, where an emptied buffer would forget them at every scan.
#ifndef SEGMENTER_SCANNER_RULES_STEP_MEMO_H_
#define SEGMENTER_SCANNER_RULES_STEP_MEMO_H_

namespace {

constexpr uint8_t kind_loop = rule_kind_loop;
constexpr uint8_t kind_cycle = rule_kind_cycle;
constexpr uint8_t kind_failure_lasts = rule_kind_failure_lasts;

// What the walk must do in a state besides moving on, as one byte: its kind
// and whether it accepts. Most states of a walk need nothing, which is then
// one test.
constexpr uint8_t flag_accepts = 8;
static_assert((flag_accepts & (kind_loop | kind_cycle | kind_failure_lasts)) == 0);

struct StepFlags {
  uint8_t of[rule_state_count];
};

constexpr StepFlags make_step_flags() {
  StepFlags flags{};
  for (uint32_t state = 0; state < rule_state_count; ++state) {
    flags.of[state] = static_cast<uint8_t>(rule_state_kind[state] |
                                           (rule_accepting[state] != 0 ? flag_accepts : 0));
  }
  return flags;
}

constexpr StepFlags step_flags = make_step_flags();

// The final states accept too, so one flags test stands for both.
constexpr bool final_states_accept() {
  for (uint32_t state = first_final; state < rule_state_count; ++state) {
    if (rule_accepting[state] == 0) return false;
  }
  return true;
}
static_assert(final_states_accept());

inline uint32_t column_of(char byte) { return rule_byte_column[static_cast<unsigned char>(byte)]; }

// Whether a match whose first byte accepts is that byte alone, by the state
// `second` after the next byte: yes where that byte ends every rule, or, as
// before ":t", if the byte after it does so from `second`, a state that
// needs nothing of the walk; else the walk decides. The matching step and
// the runs of one-byte matches ask this one test.
enum class Alone : uint8_t { walk, yes, if_third_ends };

constexpr Alone alone_before(uint32_t second) {
  if (second == rule_dead_state) return Alone::yes;
  if (second < first_final && step_flags.of[second] == 0) return Alone::if_third_ends;
  return Alone::walk;
}

// The buffered bytes as the walks read them: the storage, its memo, and how
// far a scan may read sixteen bytes at a time (the storage's end, past the
// NUL after the text).
struct Buffered {
  char* storage;
  uint16_t* memo;
  int32_t* stops;       // the memo entries' stops
  int32_t* marked_end;  // the buffer's memo_marked_end
  const char* limit;
  bool wide;
  // Whether a stop that earlier scans of a carried text left may lie at or
  // after the end of the bytes delivered so far.
  bool check_stops;
};

inline Buffered buffered(Scanner* scanner, InputBuffer* buffer) {
  return {buffer->storage,
          buffer->memo,
          buffer->stops,
          &buffer->memo_marked_end,
          buffer->storage + buffer->capacity + 2,
          scanner->wide_scan,
          scanner->carried.check_stops};
}

// Whether the walk of the faithful step (faithful_match) that read through
// `stop` needed no delivery beyond those made so far.
inline bool reads_done(const Scanner* scanner, const Buffered& bytes, int32_t stop) {
  return !bytes.check_stops || (stop != walk_runs_to_end && stop < scanner->byte_count);
}

// A memo entry is a state, with this bit set where the failed walk from it
// ran on to the end of the text instead of dying before it. Such a walk is
// only seen once the end of the input is known (before, it would read on),
// and then it matters: where the faithful step (faithful_match) walks to the
// end of the text it refills, without calling the reader, and moves the
// pending bytes to the start of the storage, which rule 15's backward walk
// can see (note_silent_refill, refill_handover.h).
constexpr uint16_t reaches_end_bit = 0x8000;
static_assert(rule_state_count < reaches_end_bit);

constexpr uint32_t memo_state(uint16_t entry) { return entry & ~uint32_t{reaches_end_bit}; }

// Notes in the memo that `state` fails at the offsets from `from` to `to`,
// its walk dying before the end of the text or, with `at_end`, running on to
// it, the last byte it read being `stop`. Every write to the memo comes here,
// so that the buffer knows how far entries other than 0 reach.
inline void mark_failing(const Buffered& bytes, int32_t from, int32_t to, uint32_t state,
                         int32_t stop, bool at_end = false) {
  const auto entry = static_cast<uint16_t>(state | (at_end ? reaches_end_bit : 0u));
  if (from == to) {
    bytes.memo[from] = entry;  // mostly: a state passed on one byte
    bytes.stops[from] = stop;
  } else {
    std::fill(bytes.memo + from, bytes.memo + to + 1, entry);
    std::fill(bytes.stops + from, bytes.stops + to + 1, stop);
  }
  if (to >= *bytes.marked_end) *bytes.marked_end = to + 1;
}

// Whether the memo entry at `p` says that its failed walk ran on to the end.
inline bool ran_to_end(const Buffered& bytes, const char* p) {
  return (bytes.memo[p - bytes.storage] & reaches_end_bit) != 0;
}

// Crosses a loop state's run of bytes (loop_runs.h).
inline char* end_of_loop(Scanner* scanner, const Buffered& bytes, uint32_t state, char* p);

// The run of a loop state that a failed walk crossed, where `p` lies in it;
// null if none.
inline const LoopRun* failing_run(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                                  const char* p) {
  if (scanner->caches.runs_failing == 0 || (rule_state_kind[state] & kind_loop) == 0)
    return nullptr;
  const int32_t index = rule_loop_index[state];
  if (((scanner->caches.runs_failing >> index) & 1u) == 0) return nullptr;
  const LoopRun& run = scanner->caches.loop_runs[index];
  const ptrdiff_t at = p - bytes.storage;
  return run.fails && run.epoch == scanner->caches.loop_epoch && run.from <= at && at <= run.to
             ? &run
             : nullptr;
}

// Whether a walk in `state` at `p` is known to reach no accepting state
// after `p`: an earlier walk went on from the same state at the same byte,
// or crossed the same run of a loop state, and found none.
inline bool known_to_fail(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                          const char* p) {
  return bytes.memo != nullptr && (memo_state(bytes.memo[p - bytes.storage]) == state ||
                                   failing_run(scanner, bytes, state, p) != nullptr);
}

// The same for a state whose failure lasts, where a failure at any earlier
// byte tells too. The memo holds one state per byte, which walks in other
// states overwrite; this knowledge stays until the buffered bytes move.
inline bool failure_lasted(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                           const char* p) {
  const LoopFailure& failure = scanner->caches.loop_failures[rule_loop_index[state]];
  const ptrdiff_t at = p - bytes.storage;
  return failure.epoch == scanner->caches.failure_epoch && failure.from <= at &&
         scanner->caches.changed_end <= at;
}

// Either: the memo at `p`, or for a state whose failure lasts (`kind` holds
// the state's kind bits) a failure at an earlier byte. For the walks that
// only run with a memo.
inline bool failure_known(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                          uint8_t kind, const char* p) {
  return memo_state(bytes.memo[p - bytes.storage]) == state ||
         ((kind & kind_loop) != 0 && failing_run(scanner, bytes, state, p) != nullptr) ||
         ((kind & kind_failure_lasts) != 0 && failure_lasted(scanner, bytes, state, p));
}

// A state whose failure lasts, and every state that its failing walks pass,
// moves on on every byte of the text: such a walk runs on to the end.
constexpr bool lasting_failures_run_to_end() {
  bool seen[rule_state_count] = {};
  uint32_t stack[rule_state_count] = {};
  int32_t depth = 0;
  for (uint32_t state = 0; state < rule_state_count; ++state) {
    if ((rule_state_kind[state] & kind_failure_lasts) == 0) continue;
    seen[state] = true;
    stack[depth++] = state;
  }
  while (depth > 0) {
    const uint32_t state = stack[--depth];
    for (int32_t c = 0; c < rule_column_count; ++c) {
      if (c == rule_end_of_buffer_column) continue;
      const uint32_t next = rule_move(state, c);
      if (next == rule_dead_state) return false;
      if (rule_accepting[next] != 0 || seen[next]) continue;  // a failing walk accepts nowhere
      seen[next] = true;
      stack[depth++] = next;
    }
  }
  return true;
}
static_assert(lasting_failures_run_to_end());

// Whether the walk that failure_known stopped on `state` at `p` runs on to the
// end of the text: a state whose failure lasts never dies (above), and a memo
// entry says so itself.
inline bool known_to_run_to_end(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                                uint8_t kind, const char* p) {
  if (memo_state(bytes.memo[p - bytes.storage]) == state) return ran_to_end(bytes, p);
  if (const LoopRun* run = failing_run(scanner, bytes, state, p)) return run->fails_to_end;
  return (kind & kind_failure_lasts) != 0 && failure_lasted(scanner, bytes, state, p);
}

// The stop of the walk that failure_known found on `state` at `p`: a memo
// entry's or a run's own, or for a failure that lasts the end of the text.
inline int32_t known_stop(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                          const char* p) {
  const ptrdiff_t at = p - bytes.storage;
  if (memo_state(bytes.memo[at]) == state) return bytes.stops[at];
  if (const LoopRun* run = failing_run(scanner, bytes, state, p)) return run->stop;
  return walk_runs_to_end;
}

// Notes that `state` fails at the offsets from `from` to `to`, a run of it
// when `to` is past `from`. A long run is noted in the run itself, which
// answers for every byte of it: filling the memo over it again and again,
// where other states' marks overwrite it, would cost the run each time.
constexpr int32_t longest_marked_run = 256;

inline void mark_failing_run(Scanner* scanner, const Buffered& bytes, int32_t from, int32_t to,
                             uint32_t state, int32_t stop, bool at_end) {
  if (to - from <= longest_marked_run) {
    mark_failing(bytes, from, to, state, stop, at_end);
    return;
  }
  mark_failing(bytes, from, from, state, stop, at_end);
  LoopRun& run = scanner->caches.loop_runs[rule_loop_index[state]];
  if (run.epoch == scanner->caches.loop_epoch && run.from <= from && run.to == to) {
    scanner->caches.runs_failing |= uint64_t{1} << rule_loop_index[state];
    run.fails = true;
    run.fails_to_end = at_end;
    run.stop = stop;
  }
}

// Notes that a state whose failure lasts fails from offset `at` on.
inline void note_lasting_failure(Scanner* scanner, uint32_t state, int32_t at) {
  LoopFailure& failure = scanner->caches.loop_failures[rule_loop_index[state]];
  if (failure.epoch != scanner->caches.failure_epoch || at < failure.from)
    failure = {at, scanner->caches.failure_epoch};
}

// Notes every state on a cycle that a failed walk passed after its last
// accepting state, by walking that stretch again from there: a later walk
// that meets one of them at the same byte can stop at once. The marks say
// where the walk stopped and whether it died or ran on to the end of the
// text (only once the end of the input is known), which shows only at the
// stop; so they are written after it: the first few from a list, or all by
// a second walk over the same bytes to the same stop.
void remember_failure(Scanner* scanner, uint32_t state, char* p) {
  const Buffered bytes = buffered(scanner, current_buffer(scanner));
  if (bytes.memo == nullptr) return;
  const char* end = bytes.storage + scanner->byte_count;
  // Only once the end of the input is known can a failed walk run on to it.
  const bool may_run_on = current_buffer(scanner)->status == buffer_eof_pending;
  struct Mark {
    int32_t from;
    int32_t to;
    uint32_t state;
  };
  constexpr int listed = 8;
  Mark marks[listed];
  int count = 0;
  uint32_t stop_state = rule_dead_state;
  const char* stop_at = nullptr;
  bool at_end = false;
  int32_t stop = 0;
  // The first walk lists the marks and finds the stop; the second
  // (`again`), where the list was too short, writes them all.
  const auto walk = [&](uint32_t state, char* p, bool again) {
    for (;;) {
      const uint8_t kind = rule_state_kind[state];
      if ((kind & kind_cycle) != 0) {
        const auto at = static_cast<int32_t>(p - bytes.storage);
        if (again ? state == stop_state && p == stop_at
                  : failure_known(scanner, bytes, state, kind, p)) {
          if (!again) {  // known from here on
            stop_state = state;
            stop_at = p;
            at_end = known_to_run_to_end(scanner, bytes, state, kind, p);
            stop = known_stop(scanner, bytes, state, p);
          }
          return;
        }
        if ((kind & kind_failure_lasts) != 0) note_lasting_failure(scanner, state, at);
        int32_t to = at;
        if ((kind & kind_loop) != 0) {
          // The whole run: a later walk meets it at its first byte.
          p = end_of_loop(scanner, bytes, state, p);
          to = static_cast<int32_t>(p - bytes.storage);
        }
        if (again) {
          mark_failing_run(scanner, bytes, at, to, state, stop, at_end);
        } else {
          if (count < listed) marks[count] = {at, to, state};
          ++count;
        }
      } else if ((kind & kind_loop) != 0) {
        p = end_of_loop(scanner, bytes, state, p);
      }
      if (p >= end) {  // the walk ran into the end of the input
        if (!again) {
          at_end = true;
          stop = walk_runs_to_end;
        }
        return;
      }
      uint32_t next = rule_move(state, column_of(*p));
      if (next == rule_dead_state && *p == '\0') next = rule_move(state, rule_nul_column);
      if (next == rule_dead_state || next >= first_final) {
        if (!again) stop = static_cast<int32_t>(p - bytes.storage);
        return;
      }
      state = next;
      ++p;
    }
  };
  walk(state, p, false);
  at_end = at_end && may_run_on;
  if (count > listed) {
    walk(state, p, true);
    return;
  }
  for (int i = 0; i < count; ++i)
    mark_failing_run(scanner, bytes, marks[i].from, marks[i].to, marks[i].state, stop, at_end);
}

// The static start state is no cycle or loop: a shortcut always stands for a
// walk that has read at least one byte of its match.
static_assert((rule_state_kind[rule_start_state] & (kind_loop | kind_cycle)) == 0);

// The deliveries of a carried text through the byte at `stop`, for the
// match being walked; the walk's pointers move with the storage.
[[gnu::noinline]] void read_through(Scanner* scanner, int32_t stop, char*& p,
                                    char*& last_position) {
  const char* storage = current_buffer(scanner)->storage;
  const ptrdiff_t at = p - storage;
  const ptrdiff_t accepted = last_position - storage;
  carry_reads_through(stop, scanner);
  char* moved = current_buffer(scanner)->storage;
  p = moved + at;
  last_position = moved + accepted;
}

// Whether a loop run known from an earlier scan of a carried text ends past
// the bytes delivered so far.
inline bool run_reads_on(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                         const char* p) {
  const LoopRun& run = scanner->caches.loop_runs[rule_loop_index[state]];
  const auto at = static_cast<int32_t>(p - bytes.storage);
  return run.epoch == scanner->caches.loop_epoch && run.from <= at && at <= run.to &&
         !reads_done(scanner, bytes, run.to);
}

}  // namespace

#endif  // SEGMENTER_SCANNER_RULES_STEP_MEMO_H_
