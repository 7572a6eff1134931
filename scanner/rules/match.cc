// The matching step over the generated automaton, the fixed shortening and
// yy_run, which runs matching steps and actions until an action ends the scan.
#include "scanner/rules/match.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "record/segmenter_record.h"
#include "scanner/messages.h"
#include "scanner/rules/actions.h"
#include "scanner/rules/byte_scan.h"
#include "scanner/rules/rule_tables.h"
#include "scanner/scanner.h"
#include "scanner/trace.h"

// The runtime's start state is the tables' start state, and every rule that
// accepts is one the fixed-shortening table covers.
static_assert(rule_start_state == scanner_start_state);
static_assert(rule_max_rule < default_rule && default_rule < end_of_input_rule);

namespace {

// Every state from here on is a final state.
constexpr uint32_t first_final = static_cast<uint32_t>(rule_first_final_state);

constexpr uint32_t move(uint32_t state, int32_t column) {
  return rule_transitions[state * rule_column_count + static_cast<uint32_t>(column)];
}

}  // namespace

void yy_prepare_scan(Scanner* scanner) {
  if (scanner->initialised != 0) return;
  scanner->initialised = 1;
  if (scanner->start_state == 0) scanner->start_state = scanner_start_state;
  if (current_buffer(scanner) == nullptr) {
    yyensure_buffer_stack(scanner);
    scanner->buffer_stack[scanner->stack_top] = yy_create_buffer(input_buffer_size, scanner);
  }
  yy_load_buffer_state(scanner);
}

namespace {

constexpr uint8_t kind_loop = rule_kind_loop;
constexpr uint8_t kind_cycle = rule_kind_cycle;
constexpr uint8_t kind_failure_lasts = rule_kind_failure_lasts;
static_assert(rule_loop_count <= max_loop_states);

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

// Whether the reference scanner's walk that read through `stop` needed no
// delivery beyond those made so far.
inline bool reads_done(const Scanner* scanner, const Buffered& bytes, int32_t stop) {
  return !bytes.check_stops || (stop != walk_runs_to_end && stop < scanner->byte_count);
}

// A memo entry is a state, with this bit set where the failed walk from it
// ran on to the end of the text instead of dying before it. Such a walk is
// only seen once the end of the input is known (before, it would read on),
// and then it matters: where the faithful step walks to the end of the text
// it refills, without calling the reader, and moves the pending bytes to the
// start of the storage, which rule 15's backward walk can see.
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

// Where the faithful step would have moved the pending bytes to the start of
// the storage without a read: at the start of a match whose walk runs on to
// the end of the text once the end of the input is known.
inline void note_silent_refill(Scanner* scanner, const char* match_start, const char* storage) {
  if (current_buffer(scanner)->status == buffer_eof_pending)
    scanner->buffer_start_at = static_cast<int32_t>(match_start - storage);
}

// Whether loop state number `index` moves elsewhere on byte `b`.
constexpr bool leaves_loop(int32_t index, unsigned char b) {
  return ((rule_loop_exits[index] >> rule_byte_column[b]) & 1u) != 0;
}

// Per loop state, the bytes on which it moves elsewhere.
struct LoopExitSets {
  NibbleSet set[rule_loop_count];
};

constexpr LoopExitSets make_loop_exit_sets() {
  LoopExitSets sets{};
  for (int32_t i = 0; i < rule_loop_count; ++i) {
    sets.set[i] =
        make_nibble_set([i](int b) { return leaves_loop(i, static_cast<unsigned char>(b)); });
  }
  return sets;
}

constexpr LoopExitSets loop_exit_sets = make_loop_exit_sets();

// The first byte at or after `p` on which loop state `state` moves elsewhere.
// The buffered bytes end in a NUL, on which every state leaves, so the scan
// stops within them.
inline char* loop_exit(const Buffered& bytes, uint32_t state, char* p) {
  const int32_t index = rule_loop_index[state];
  return const_cast<char*>(
      first_member(p, bytes.limit, loop_exit_sets.set[index], bytes.wide,
                   [index](unsigned char b) { return leaves_loop(index, b); }));
}

// As loop_exit, where a run found once answers every later question inside
// it until the buffered bytes change. Only runs of at least this many bytes
// are noted: a walk crosses a shorter one again for less than the note
// costs, and every action that rewrites bytes looks at every note.
constexpr int32_t shortest_noted_run = 32;
inline char* end_of_loop(Scanner* scanner, const Buffered& bytes, uint32_t state, char* p) {
  LoopRun& run = scanner->loop_runs[rule_loop_index[state]];
  const auto at = static_cast<int32_t>(p - bytes.storage);
  if (run.epoch == scanner->loop_epoch && run.from <= at && at <= run.to)
    return bytes.storage + run.to;
  char* q = loop_exit(bytes, state, p);
  // A short run costs less to scan again than to note, and to look at again
  // wherever an action rewrites bytes.
  if (q - p < shortest_noted_run) return q;
  run = {at, static_cast<int32_t>(q - bytes.storage), scanner->loop_epoch, false, false, 0};
  scanner->runs_noted |= uint64_t{1} << rule_loop_index[state];
  scanner->runs_failing &= ~(uint64_t{1} << rule_loop_index[state]);
  return q;
}

// The run of a loop state that a failed walk crossed, where `p` lies in it;
// null if none.
inline const LoopRun* failing_run(const Scanner* scanner, const Buffered& bytes, uint32_t state,
                                  const char* p) {
  if (scanner->runs_failing == 0 || (rule_state_kind[state] & kind_loop) == 0) return nullptr;
  const int32_t index = rule_loop_index[state];
  if (((scanner->runs_failing >> index) & 1u) == 0) return nullptr;
  const LoopRun& run = scanner->loop_runs[index];
  const ptrdiff_t at = p - bytes.storage;
  return run.fails && run.epoch == scanner->loop_epoch && run.from <= at && at <= run.to ? &run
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
  const LoopFailure& failure = scanner->loop_failures[rule_loop_index[state]];
  const ptrdiff_t at = p - bytes.storage;
  return failure.epoch == scanner->failure_epoch && failure.from <= at &&
         scanner->changed_end <= at;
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
      const uint32_t next = move(state, c);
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
static_assert(shortest_noted_run <= longest_marked_run, "a long run that fails is a noted one");

inline void mark_failing_run(Scanner* scanner, const Buffered& bytes, int32_t from, int32_t to,
                             uint32_t state, int32_t stop, bool at_end) {
  if (to - from <= longest_marked_run) {
    mark_failing(bytes, from, to, state, stop, at_end);
    return;
  }
  mark_failing(bytes, from, from, state, stop, at_end);
  LoopRun& run = scanner->loop_runs[rule_loop_index[state]];
  if (run.epoch == scanner->loop_epoch && run.from <= from && run.to == to) {
    scanner->runs_failing |= uint64_t{1} << rule_loop_index[state];
    run.fails = true;
    run.fails_to_end = at_end;
    run.stop = stop;
  }
}

// Notes that a state whose failure lasts fails from offset `at` on.
inline void note_lasting_failure(Scanner* scanner, uint32_t state, int32_t at) {
  LoopFailure& failure = scanner->loop_failures[rule_loop_index[state]];
  if (failure.epoch != scanner->failure_epoch || at < failure.from)
    failure = {at, scanner->failure_epoch};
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
      uint32_t next = move(state, column_of(*p));
      if (next == rule_dead_state && *p == '\0') next = move(state, rule_nul_column);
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

}  // namespace

// The loop reads one byte per turn: one column lookup, one transition, one
// test. That test stops on the dead state and on the final states (numbered
// last, so both fall outside one unsigned range). Byte 0 has a column of its
// own in which every state goes dead, so a NUL always stops the loop without a
// length test per byte; only then does the step look at where the NUL lies. A
// NUL inside the text moves on as the class-1 byte it is, from the state
// before it. The NUL sentinel after the text hands over to the refill: the
// pending bytes move to the start of the storage, and the step goes on from
// the same state with the last accepting position moved along with them, as
// if the state had been recomputed over the bytes of the match so far.
//
// Two shortcuts keep the work linear in the text without changing any match
// or any read: a loop state crosses its run of bytes by one scan (or by the
// run an earlier walk found), and a walk stops where an earlier walk in the
// same state at the same byte found no longer match (or, in the body of a
// marked block, whose failure lasts, at any earlier byte). Both see exactly the
// bytes the one-byte walk would, so the refill comes at the same moments.
//
// In a carried text, a shortcut may stand for a walk that reads past the
// bytes delivered so far: the deliveries it implies are made first
// (read_through), as the walk would have made them.
//
// yy_run has the step written into it: a step returned through memory and
// read back at once waits for the stores to land, on every match.
namespace {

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
  const LoopRun& run = scanner->loop_runs[rule_loop_index[state]];
  const auto at = static_cast<int32_t>(p - bytes.storage);
  return run.epoch == scanner->loop_epoch && run.from <= at && at <= run.to &&
         !reads_done(scanner, bytes, run.to);
}
static_assert(rule_state_count <= (1 << trail_state_bits));

constexpr uint32_t trail_mark(uint32_t id, uint32_t state) {
  return id << trail_state_bits | state;
}

// The buffer's trail marks where the scanner's trail may serve a walk from
// `start` (else null): its bytes are unchanged, and the walk starts inside
// it. The reader's bytes must all be there; the deliveries of a carried
// text are made where the walk meets it.
inline const uint32_t* serving_trail(const Scanner* scanner, const InputBuffer* buffer,
                                     const char* start) {
  const Trail& trail = scanner->trail;
  if (trail.id == 0 || trail.epoch != scanner->loop_epoch || start - buffer->storage >= trail.to ||
      scanner->start_state != rule_start_state)
    return nullptr;
  if (trail.to > scanner->byte_count && scanner->carried.host == nullptr) return nullptr;
  return buffer->trail_marks;
}

// Where the walk from `start` meets the scanner's trail within a few bytes
// (null if it does not): a cycle state at a byte that the trail marks with
// that state. From there the walk goes on as the trail's did, to its end.
// The bytes up to there are delivered ones, no NUL among them.
constexpr int most_steps_to_trail = 64;

[[gnu::noinline]] char* meet_trail(const Scanner* scanner, const InputBuffer* buffer, char* start) {
  const uint32_t* marks = serving_trail(scanner, buffer, start);
  if (marks == nullptr) return nullptr;
  const char* const delivered = buffer->storage + scanner->byte_count;
  const uint32_t id = scanner->trail.id;
  uint32_t state = rule_start_state;
  char* q = start;
  for (int step = 0; step < most_steps_to_trail && q < delivered && *q != '\0'; ++step) {
    const uint8_t kind = rule_state_kind[state];
    if ((kind & kind_cycle) != 0 && marks[q - buffer->storage] == trail_mark(id, state)) return q;
    if ((kind & kind_loop) != 0) {
      // A run noted crossed as the trail's walk crossed it.
      const LoopRun& run = scanner->loop_runs[rule_loop_index[state]];
      const ptrdiff_t at = q - buffer->storage;
      if (run.epoch == scanner->loop_epoch && run.from <= at && at <= run.to) {
        q = buffer->storage + run.to;
        if (q >= delivered || *q == '\0') return nullptr;
      }
    }
    state = move(state, column_of(*q));
    if (state == rule_dead_state || state >= first_final) return nullptr;
    ++q;
  }
  return nullptr;
}

// Marks the trail from `from` up to `until`: at each byte where the
// matching step looks at a state on a cycle, that state.
void write_trail(Scanner* scanner, const Buffered& bytes, uint32_t* marks, char* from,
                 const char* until) {
  const uint32_t id = scanner->trail.id;
  uint32_t state = rule_start_state;
  char* q = from;
  while (q < until) {
    const uint8_t kind = rule_state_kind[state];
    if ((kind & kind_cycle) != 0) marks[q - bytes.storage] = trail_mark(id, state);
    if ((kind & kind_loop) != 0) {
      q = end_of_loop(scanner, bytes, state, q);
      if (q >= until) return;
    }
    uint32_t next = move(state, column_of(*q));
    if (next == rule_dead_state && *q == '\0') next = move(state, rule_nul_column);
    if (next == rule_dead_state || next >= first_final) return;
    state = next;
    ++q;
  }
}

// After a match that its rule shortens: where its walk met the trail at
// `merged`, the trail now starts at the match, with the bytes before that;
// otherwise a long one starts a new trail, of its own walk up to its end in
// `state`.
constexpr int32_t shortest_trail = 16;

[[gnu::noinline]] void note_trail(Scanner* scanner, const Buffered& bytes, char* start,
                                  char* merged, char* end, uint32_t state) {
  InputBuffer* buffer = current_buffer(scanner);
  if (scanner->start_state != rule_start_state) return;
  if (merged != nullptr) {
    // A read on the way may have moved the storage, which drops the marks.
    if (scanner->trail.id != 0 && buffer->trail_marks != nullptr)
      write_trail(scanner, bytes, buffer->trail_marks, start, merged);
    return;
  }
  if (end - start < shortest_trail || !have_trail_marks(buffer, scanner)) return;
  if (scanner->trail_ids == trail_last_id) {
    // Marks of old trails may hold any id before this one: they go.
    std::memset(buffer->trail_marks, 0,
                (static_cast<size_t>(buffer->capacity) + 2) * sizeof(uint32_t));
    scanner->trail_ids = 0;
  }
  scanner->trail = {++scanner->trail_ids, scanner->loop_epoch,
                    static_cast<int32_t>(end - bytes.storage), state};
  write_trail(scanner, bytes, buffer->trail_marks, start, end);
}

[[gnu::always_inline]] inline MatchStep match_step(Scanner* scanner) {
  char* p = scanner->position;
  *p = scanner->held_byte;
  scanner->match_start = p;
  uint32_t state = static_cast<uint32_t>(scanner->start_state);
  uint32_t last_state = rule_dead_state;
  char* last_position = p;
  bool failed = false;
  bool runs_on = false;       // the walk stopped on a failure that runs on to the end
  bool ran_into_end = false;  // the walk met the end of the input
  int32_t failed_stop = 0;    // where the walk that a failure stands for stops
  InputBuffer* buffer = current_buffer(scanner);  // the same buffer after a refill
  Buffered bytes = buffered(scanner, buffer);

  // A byte that accepts and after which the next byte of the text ends every
  // rule, as a line feed before a word, or the next two bytes do through a
  // state that needs nothing of the walk, as a line feed before ":t": the
  // match is that byte, and the walk would read no further.
  const uint32_t first = move(state, column_of(p[0]));
  bool settled = false;  // the match is known without the walk below
  if (first - 1u < first_final - 1u && rule_accepting[first] != 0 && p[1] != '\0') {
    const uint32_t second = move(first, column_of(p[1]));
    const Alone alone = alone_before(second);
    settled = alone == Alone::yes || (alone == Alone::if_third_ends && p[2] != '\0' &&
                                      move(second, column_of(p[2])) == rule_dead_state);
  }
  if (settled) {
    last_state = state = first;
    last_position = ++p;
  }
  // Where the walk met the trail, from the match start (-1: it did not).
  // Asked before the walk reads a byte of its match, and again after a
  // first read of a scan that started where the bytes delivered end.
  ptrdiff_t merged = -1;
  const auto follow_trail = [&]() __attribute__((always_inline)) {
    char* met = meet_trail(scanner, buffer, p);
    if (met == nullptr) return;
    // The walk is the trail's from there: on in the trail's state at the
    // trail's end, after the deliveries a carried text makes on the way.
    merged = met - p;
    if (scanner->trail.to > scanner->byte_count)
      read_through(scanner, scanner->trail.to - 1, p, last_position);
    bytes = buffered(scanner, buffer);
    state = scanner->trail.state;
    p = bytes.storage + scanner->trail.to;
    // A final state ends the walk there, as it ended the trail's.
    if (state >= first_final) {
      last_state = state;
      last_position = p;
      settled = true;
    }
  };
  if (!settled && scanner->trail.id != 0) [[unlikely]]
    follow_trail();

  while (!settled) {
    uint32_t from;
    do {
      if (const uint8_t flags = step_flags.of[state]; flags != 0) {
        const bool accepts = (flags & flag_accepts) != 0;
        if (accepts) {
          last_state = state;
          last_position = p;
        }
        const bool cycle = (flags & kind_cycle) != 0;
        if (cycle && known_to_fail(scanner, bytes, state, p)) {
          failed = true;
          break;
        }
        if ((flags & kind_loop) != 0) {
          if ((flags & kind_failure_lasts) != 0 && bytes.memo != nullptr &&
              failure_lasted(scanner, bytes, state, p)) {
            failed = true;
            break;
          }
          if (bytes.check_stops && run_reads_on(scanner, bytes, state, p)) [[unlikely]] {
            read_through(scanner, scanner->loop_runs[rule_loop_index[state]].to, p, last_position);
            bytes = buffered(scanner, buffer);
          }
          char* run_end = end_of_loop(scanner, bytes, state, p);
          if (accepts) last_position = run_end;
          p = run_end;
          if (cycle && known_to_fail(scanner, bytes, state, p)) {
            failed = true;
            break;
          }
        }
      }
      from = state;
      state = move(from, column_of(*p));
      ++p;
    } while (state - 1u < first_final - 1u);

    if (failed) {
      // The faithful walk would have gone on, to the end of the text where the
      // failure known says so, and refilled there.
      failed_stop = known_stop(scanner, bytes, state, p);
      if (!reads_done(scanner, bytes, failed_stop)) {
        read_through(scanner, failed_stop, p, last_position);
        bytes = buffered(scanner, buffer);
      }
      runs_on = known_to_run_to_end(scanner, bytes, state, rule_state_kind[state], p);
      if (runs_on) note_silent_refill(scanner, scanner->match_start, bytes.storage);
      state = rule_dead_state;
      break;
    }
    if (state != rule_dead_state || p[-1] != '\0') break;

    if (buffer->status == buffer_new) {
      // The first read after the buffer was created or emptied.
      scanner->byte_count = buffer->count;
      buffer->status = buffer_normal;
    }
    if (p <= buffer->storage + scanner->byte_count) {
      state = move(from, rule_nul_column);
      if (state - 1u < first_final - 1u) continue;
      break;
    }

    const ptrdiff_t pending = p - 1 - scanner->match_start;
    const ptrdiff_t accepted = last_position - scanner->match_start;
    scanner->position = p;
    const int32_t outcome = yy_get_next_buffer(scanner);
    if (outcome == refill_end_of_input) {
      // restart_input emptied the buffer; the position is its start again.
      scanner->position = scanner->match_start;
      scanner->match_length = 0;
      scanner->last_accepting_state = static_cast<int32_t>(last_state);
      return {end_of_input_rule, 0, 0};
    }
    bytes = buffered(scanner, buffer);
    p = scanner->match_start + pending;
    last_position = scanner->match_start + accepted;
    state = from;
    if (pending == 0 && merged < 0 && scanner->trail.id != 0 && outcome == refill_continue)
        [[unlikely]]
      follow_trail();
    // The last match: the longest accepting prefix of the pending bytes.
    if (outcome == refill_last_match) {
      state = rule_dead_state;
      ran_into_end = true;
      break;
    }
  }

  if (state == rule_dead_state) {
    if (last_state == rule_dead_state) {
      scanner->position = scanner->match_start;
      return {default_rule, 0, 0};
    }
    if (p - 1 == last_position) {
      // The walk stopped on the byte after its last accepting state, as on
      // the blank after a word: all remember_failure would note is that
      // state there.
      const auto at = static_cast<int32_t>(last_position - bytes.storage);
      const int32_t stop = failed ? failed_stop : ran_into_end ? walk_runs_to_end : at;
      if ((step_flags.of[last_state] & kind_cycle) != 0 && bytes.memo != nullptr)
        mark_failing(bytes, at, at, last_state, stop, runs_on);
    } else {
      remember_failure(scanner, last_state, last_position);
    }
    state = last_state;
    p = last_position;
  }
  scanner->last_accepting_state = static_cast<int32_t>(last_state);
  scanner->last_accepting_position = last_position;

  const int32_t rule = rule_accepting[state];
  const auto length = static_cast<int32_t>(p - scanner->match_start);
  scanner->match_length = length;
  scanner->held_byte = *p;
  *p = '\0';
  scanner->position = p;

  const int32_t keep = rule_keep[rule];
  int32_t kept = length;
  if (keep != 0) {
    kept = keep > 0 ? keep : length + keep;
    if (kept < length && (length >= shortest_trail || merged >= 0)) [[unlikely]] {
      // The trail's walk reads the match's bytes: the NUL after it waits.
      *p = scanner->held_byte;
      note_trail(scanner, bytes, scanner->match_start,
                 merged >= 0 ? scanner->match_start + merged : nullptr, p, state);
      *p = '\0';
    }
    shorten_match(scanner, kept);
    kept = scanner->match_length;
  }
  return {rule, length, kept};
}
}  // namespace

MatchStep yy_match(Scanner* scanner) { return match_step(scanner); }

bool yy_take_action(int32_t rule, Scanner* scanner, Segmenter* segmenter) {
  if (rule == default_rule) scanner_fatal_error(msg_jammed, scanner);
  switch (run_action(rule, scanner, segmenter)) {
    case ActionResult::go_on:
      return false;
    case ActionResult::scan_over:
      return true;
    case ActionResult::no_action:
      break;
  }
  scanner_fatal_error(msg_no_action, scanner);
}

namespace {

// What the first two bytes of a match tell, by their columns, about whether
// it is one byte of the byte rule: yes for sure, no for sure (the first
// byte starts no match of that rule, as a line feed), yes if the memo knows
// the state after both bytes to fail at the byte after them, or unsure; and
// whether it is for sure one line feed of the line-feed rule, as before a
// word, or is so if the third byte ends every rule, as before a quotation
// mark and a word. None of these values is a state, so none ever equals a
// memo entry.
constexpr uint16_t pair_single = 0xFFFF;
constexpr uint16_t pair_unsure = 0xFFFE;
constexpr uint16_t pair_never = 0xFFFD;
constexpr uint16_t pair_line_feed = 0xFFFC;
constexpr uint16_t pair_line_feed_if_third = 0xFFFB;

// Rows of 32 columns, so that a pair's index is a shift and an or.
constexpr int pair_shift = 5;
static_assert(rule_column_count <= (1 << pair_shift));

struct PairTable {
  uint16_t entry[(1 << pair_shift) * (1 << pair_shift)];
};

constexpr PairTable make_pair_table() {
  PairTable table{};
  for (uint16_t& entry : table.entry) entry = pair_never;
  for (int32_t a = 0; a < rule_column_count; ++a) {
    for (int32_t b = 0; b < rule_column_count; ++b) {
      uint16_t verdict = pair_never;
      const uint32_t first = move(rule_start_state, a);
      // A final state is one byte alone too: the walk stops in it.
      if (rule_accepting[first] == line_feed_rule && b != rule_end_of_buffer_column) {
        const Alone alone = first >= first_final ? Alone::yes : alone_before(move(first, b));
        if (alone == Alone::yes) verdict = pair_line_feed;
        if (alone == Alone::if_third_ends) verdict = pair_line_feed_if_third;
      }
      if (rule_accepting[first] == single_byte_rule) {
        verdict = pair_unsure;
        if (first >= first_final) {
          verdict = pair_single;
        } else if (rule_state_kind[first] == 0 && b != rule_end_of_buffer_column) {
          const uint32_t second = move(first, b);
          if (second == rule_dead_state) {
            verdict = pair_single;
          } else if (second < first_final && rule_accepting[second] == 0 &&
                     (rule_state_kind[second] & kind_cycle) != 0) {
            verdict = static_cast<uint16_t>(second);
          }
        }
      }
      table.entry[(a << pair_shift) | b] = verdict;
    }
  }
  return table;
}

constexpr PairTable pair_table = make_pair_table();
static_assert(rule_state_count < pair_line_feed_if_third);

// The pair test asks the memo alone. A state whose failure lasts keeps that
// knowledge elsewhere (failure_lasted), so no pair may leave the walk in one.
constexpr bool pairs_miss_no_lasting_failure() {
  for (const uint16_t entry : pair_table.entry) {
    if (entry < rule_state_count && (rule_state_kind[entry] & kind_failure_lasts) != 0)
      return false;
  }
  return true;
}
static_assert(pairs_miss_no_lasting_failure());

// What confirm_single_byte relies on.
constexpr bool unsure_pairs_start_the_byte_rule() {
  for (int32_t a = 0; a < rule_column_count; ++a) {
    const uint32_t first = move(rule_start_state, a);
    for (int32_t b = 0; b < rule_column_count; ++b) {
      if (pair_table.entry[(a << pair_shift) | b] == pair_unsure &&
          (rule_accepting[first] != single_byte_rule || first >= first_final))
        return false;
    }
  }
  return true;
}
static_assert(unsure_pairs_start_the_byte_rule());

// Whether a walk in `state` at r is known to accept nothing after r and to
// need no read: within a few states the automaton dies on a byte of the
// text, or goes on in a state that the memo knows to fail there, without
// accepting. The states passed on the way are then known to fail too.
// `*at_end` tells whether the walk runs on to the end of the text, `*stop`
// the last byte it reads. A walk that would read past the bytes delivered
// so far is no question for this test: the matching step makes its reads.
bool walk_fails(Scanner* scanner, const Buffered& bytes, uint32_t state, char* r, bool* at_end,
                int32_t* stop) {
  char* const storage = bytes.storage;
  uint16_t* const memo = bytes.memo;
  constexpr int most_states = 8;
  struct Passed {
    uint16_t state;
    uint8_t kind;
    int32_t from;
    int32_t to;
  } passed[most_states];
  int count = 0;
  bool runs_on = false;
  int32_t last = 0;
  for (int step = 0;; ++step) {
    if (step == most_states) return false;
    const uint8_t kind = rule_state_kind[state];
    const auto at = static_cast<int32_t>(r - storage);
    if ((kind & kind_loop) != 0 && (kind & kind_cycle) != 0 &&
        failure_known(scanner, bytes, state, kind, r)) {
      last = known_stop(scanner, bytes, state, r);
      if (!reads_done(scanner, bytes, last)) return false;
      runs_on = known_to_run_to_end(scanner, bytes, state, kind, r);
      break;
    }
    // Mostly a short run, but where one runs on and on (the leading part of
    // the marked-block rule over a line without its end), the walks from its
    // bytes cross it once.
    if ((kind & kind_loop) != 0) {
      if (bytes.check_stops && run_reads_on(scanner, bytes, state, r)) return false;
      r = end_of_loop(scanner, bytes, state, r);
    }
    if ((kind & kind_cycle) != 0) {
      const auto to = static_cast<int32_t>(r - storage);
      if (memo_state(memo[to]) == state || failing_run(scanner, bytes, state, r) != nullptr) {
        last = known_stop(scanner, bytes, state, r);
        if (!reads_done(scanner, bytes, last)) return false;
        if (to > at) passed[count++] = {static_cast<uint16_t>(state), kind, at, to};
        runs_on = known_to_run_to_end(scanner, bytes, state, kind, r);
        break;
      }
      passed[count++] = {static_cast<uint16_t>(state), kind, at, to};
    }
    const uint32_t next = move(state, column_of(*r));
    if (next == rule_dead_state) {
      if (*r == '\0') return false;  // the end of the buffered bytes, or a NUL in them
      last = static_cast<int32_t>(r - storage);
      break;
    }
    if ((step_flags.of[next] & flag_accepts) != 0) return false;
    state = next;
    ++r;
  }
  *at_end = runs_on;
  *stop = last;
  for (int i = 0; i < count; ++i) {
    mark_failing(bytes, passed[i].from, passed[i].to, passed[i].state, last, runs_on);
    if ((passed[i].kind & kind_failure_lasts) != 0)
      note_lasting_failure(scanner, passed[i].state, passed[i].from);
  }
  return true;
}

// The full question, for what the pair table leaves open: whether the match
// at q is its one byte, of the byte rule, as yy_match would find. The table
// leaves open only first bytes whose state accepts that rule and is no final
// state, so the answer is whether the walk on from there fails.
[[gnu::noinline]] bool confirm_single_byte(Scanner* scanner, const Buffered& bytes, char* q) {
  bool at_end = false;
  int32_t stop = 0;
  if (!walk_fails(scanner, bytes, move(rule_start_state, column_of(q[0])), q + 1, &at_end, &stop))
    return false;
  if (at_end) note_silent_refill(scanner, q, bytes.storage);
  return true;
}

// Quiet bytes: the words of running text and the blanks between them. A
// walk that starts on one and reads only quiet bytes accepts nothing after
// its first byte, and once it has read a blank and a quiet byte that is no
// blank it is in one state, the quiet loop state, or dead: only the leading
// part of the marked-block rule is left. So in a stretch of quiet bytes
// every position up to the last such blank is one byte of the byte rule as
// soon as the quiet loop state is known to fail where the stretch ends. The
// columns are the largest set the automaton allows, found here from the
// tables: any column whose start is one byte of the byte rule, less those
// that break the claim next to the blank and the lower-case letters.
struct QuietColumns {
  uint32_t columns;     // bit c for column c
  uint32_t loop_state;  // the one state after a blank and a non-blank
  bool sound;           // the claim holds over every string of the columns
  // The states a walk can be in, by the mark of how far it got (below).
  bool reached[rule_state_count][3];
};

constexpr int32_t gap_column = rule_byte_column[static_cast<unsigned char>(' ')];

// Every walk over strings of `columns` from a start on one of them, with a
// mark of how far it got: 0 before a blank, 1 on blanks, 2 after a blank
// and a non-blank.
constexpr QuietColumns check_quiet(uint32_t columns) {
  QuietColumns result{columns, rule_dead_state, false, {}};
  auto& seen = result.reached;
  uint32_t stack_state[rule_state_count * 3] = {};
  int32_t stack_mark[rule_state_count * 3] = {};
  int32_t depth = 0;
  for (int32_t c = 0; c < rule_column_count; ++c) {
    if (((columns >> c) & 1u) == 0) continue;
    const uint32_t first = move(rule_start_state, c);
    if (c == rule_end_of_buffer_column || rule_accepting[first] != single_byte_rule) return result;
    const int32_t mark = c == gap_column ? 1 : 0;
    if (first < first_final && !seen[first][mark]) {
      seen[first][mark] = true;
      stack_state[depth] = first;
      stack_mark[depth++] = mark;
    }
  }
  while (depth > 0) {
    --depth;
    const uint32_t state = stack_state[depth];
    const int32_t mark = stack_mark[depth];
    for (int32_t c = 0; c < rule_column_count; ++c) {
      if (((columns >> c) & 1u) == 0) continue;
      const uint32_t next = move(state, c);
      if (next == rule_dead_state) continue;
      if (rule_accepting[next] != 0) return result;
      const int32_t next_mark = mark == 2 || (mark == 1 && c != gap_column) ? 2
                                : c == gap_column                           ? 1
                                                                            : 0;
      if (next_mark == 2) {
        if (result.loop_state == rule_dead_state) result.loop_state = next;
        if (result.loop_state != next) return result;
      }
      if (!seen[next][next_mark]) {
        seen[next][next_mark] = true;
        stack_state[depth] = next;
        stack_mark[depth++] = next_mark;
      }
    }
  }
  result.sound = result.loop_state != rule_dead_state;
  return result;
}

constexpr QuietColumns find_quiet_columns() {
  uint32_t letters = 0;
  for (const char byte : {'a', 'e', 't'})
    letters |= 1u << rule_byte_column[static_cast<unsigned char>(byte)];
  const uint32_t base = letters | (1u << gap_column);
  uint32_t columns = base;
  for (int32_t c = 0; c < rule_end_of_buffer_column; ++c) {
    if (check_quiet(base | (1u << c)).sound) columns |= 1u << c;
  }
  return check_quiet(columns);
}

constexpr QuietColumns quiet = find_quiet_columns();
static_assert(quiet.sound,
              "the rules left no quiet bytes: the byte rule's fast path needs rethinking");
static_assert((rule_state_kind[quiet.loop_state] & kind_loop) != 0);

enum QuietKind : uint8_t { loud = 0, quiet_word = 1, quiet_gap = 2 };

struct QuietBytes {
  uint8_t kind[256];
};

constexpr QuietBytes make_quiet_bytes() {
  QuietBytes bytes{};
  for (int b = 0; b < 256; ++b) {
    const int32_t c = rule_byte_column[b];
    if (((quiet.columns >> c) & 1u) != 0) bytes.kind[b] = c == gap_column ? quiet_gap : quiet_word;
  }
  return bytes;
}

constexpr QuietBytes quiet_bytes = make_quiet_bytes();
static_assert(quiet_bytes.kind[0] == loud, "the end of the buffered bytes is never quiet");

constexpr bool is_loud(unsigned char b) { return quiet_bytes.kind[b] == loud; }

constexpr NibbleSet loud_bytes =
    make_nibble_set([](int b) { return is_loud(static_cast<unsigned char>(b)); });
static_assert(loud_bytes.exact);

// Per loud byte, and by whether the stretch before it ends in a blank:
// whether every walk there that has not yet read a blank and a non-blank
// dies on it or goes on in the state the quiet loop state goes to. Such a
// walk is then in the one before a blank, or on the blanks at the end, and
// it fails where the quiet loop state fails: the last positions of the
// stretch, after its last blank before a non-blank, are one-byte matches
// too, as before a line feed or a colon after a blank.
struct TailJoin {
  bool joins[2][256];
};

constexpr TailJoin make_tail_join() {
  TailJoin join{};
  for (int b = 1; b < 256; ++b) {  // a NUL may be the end of the buffered bytes
    if (quiet_bytes.kind[b] != loud) continue;
    const int32_t column = rule_byte_column[b];
    const uint32_t loop_next = move(quiet.loop_state, column);
    for (int32_t mark = 0; mark < 2; ++mark) {
      bool joins = true;
      for (uint32_t state = 0; state < rule_state_count; ++state) {
        const uint32_t next = move(state, column);
        if (quiet.reached[state][mark] && next != rule_dead_state && next != loop_next)
          joins = false;
      }
      join.joins[mark][b] = joins;
    }
  }
  return join;
}

constexpr TailJoin tail_join = make_tail_join();

// In the quiet stretch [q, r), the last byte after q that starts a word
// after a blank; q when there is none. Mostly the word is short, and one
// wide look back from r finds it where a loop would guess its end wrong.
static_assert(
    [] {
      int gaps = 0;
      for (int b = 0; b < 256; ++b) gaps += quiet_bytes.kind[b] == quiet_gap ? 1 : 0;
      return gaps == 1 && quiet_bytes.kind[static_cast<unsigned char>(' ')] == quiet_gap;
    }(),
    "the wide look back takes the blank for the only gap byte");

inline char* last_word_start(const Buffered& bytes, char* q, char* r) {
  char* word = r - 1;
  if (bytes.wide && r - bytes.storage >= 16) {
    char* const found = const_cast<char*>(wide_last_word_start(r));
    if (found != nullptr) return found - 1 >= q ? found : q;
    word = std::max(r - 16, q);  // none after it
  }
  while (word > q && !(quiet_bytes.kind[static_cast<unsigned char>(word[-1])] == quiet_gap &&
                       quiet_bytes.kind[static_cast<unsigned char>(word[0])] == quiet_word))
    --word;
  return word;
}

// For the positions [at, until) just taken from a quiet run whose walks run
// on to the end of the text: the latest of them from which the faithful walk
// does so, and so refills. Before the joining tail every one does; in the
// tail, the ones whose walk lives on after the loud byte.
void note_quiet_run_refill(Scanner* scanner, const Buffered& bytes, const QuietRun& run, int32_t at,
                           char* until) {
  char* const storage = bytes.storage;
  const char* const loud = storage + run.end;
  char* x = until - 1;
  for (; x >= storage + std::max(at, run.tail); --x) {
    uint32_t state = rule_start_state;
    for (const char* b = x; b <= loud && state != rule_dead_state; ++b)
      state = move(state, column_of(*b));
    if (state != rule_dead_state) break;
  }
  if (x >= storage + at) note_silent_refill(scanner, x, storage);
}

// Looks at the stretch of quiet bytes from q and puts the positions it shows
// to be one byte of the byte rule each into the scanner's quiet run: once
// the quiet loop state is known to fail where the stretch ends, those up to
// its last blank before a non-blank, and the ones after it as well where
// their walks die or join that state's there.
void look_at_quiet_stretch(Scanner* scanner, const Buffered& bytes, char* q) {
  char* const storage = bytes.storage;
  char* r = const_cast<char*>(first_member(q, bytes.limit, loud_bytes, bytes.wide,
                                           [](unsigned char b) { return is_loud(b); }));
  const auto from = static_cast<int32_t>(q - storage);
  const auto end = static_cast<int32_t>(r - storage);
  scanner->quiet_run = {from, from, end, scanner->loop_epoch, false, end, end};
  const bool ends_in_gap = quiet_bytes.kind[static_cast<unsigned char>(r[-1])] == quiet_gap;
  const bool tail_joins = tail_join.joins[ends_in_gap ? 1 : 0][static_cast<unsigned char>(*r)];
  // Unless the tail joins, the stretch's last word after a blank, mostly a
  // word back from the end: the positions before it are in the quiet loop
  // state where it ends.
  char* word = r;
  if (!tail_joins) {
    word = last_word_start(bytes, q, r);
    if (word == q) return;
  }
  // Mostly the stretch ends at a line feed, where the quiet loop state dies
  // at once: the walk would only note that.
  bool runs_on = false;
  int32_t stop = end;
  if (move(quiet.loop_state, column_of(*r)) == rule_dead_state && *r != '\0') {
    mark_failing(bytes, end, end, quiet.loop_state, end);
  } else if (!walk_fails(scanner, bytes, quiet.loop_state, r, &runs_on, &stop)) {
    return;
  }
  scanner->quiet_run.to = static_cast<int32_t>(word - storage);
  scanner->quiet_run.runs_on = runs_on;
  scanner->quiet_run.stop = stop;
  // Where the quiet loop state's walk runs on to the end of the text, so do
  // the walks from the positions before the last word; of those in a joining
  // tail, the ones that join it there.
  if (runs_on) {
    scanner->quiet_run.tail =
        word == r ? static_cast<int32_t>(last_word_start(bytes, q, r) - storage) : end;
  }
}

}  // namespace

int32_t yy_match_single_bytes(Scanner* scanner, int32_t most, int32_t line_feed_most) {
  const Buffered bytes = buffered(scanner, current_buffer(scanner));
  uint16_t* const memo = bytes.memo;
  if (memo == nullptr || scanner->start_state != rule_start_state) return 0;
  char* const storage = bytes.storage;
  char* p = scanner->position;
  *p = scanner->held_byte;
  uint32_t here = column_of(p[0]);
  // Before a byte that starts a rule of its own, as before most real
  // matches, there is no run to take.
  const int32_t starts = rule_accepting[move(rule_start_state, static_cast<int32_t>(here))];
  if (starts != single_byte_rule && (starts != line_feed_rule || line_feed_most <= 0)) return 0;
  char* q = p;
  char* const stop = p + most;
  char* const line_feed_stop = p + std::min(line_feed_most, most);
  while (q < stop) {
    const QuietRun& run = scanner->quiet_run;
    const auto at = static_cast<int32_t>(q - storage);
    if (run.epoch != scanner->loop_epoch || at >= run.end) {
      if (quiet_bytes.kind[static_cast<unsigned char>(*q)] != loud)
        look_at_quiet_stretch(scanner, bytes, q);
    }
    if (run.epoch == scanner->loop_epoch && run.from <= at && at < run.to) {
      // A run whose walks read past the bytes delivered so far goes to the
      // matching step, which makes those reads.
      if (!reads_done(scanner, bytes, run.stop)) break;
      q = std::min(storage + run.to, stop);
      if (run.runs_on) note_quiet_run_refill(scanner, bytes, run, at, q);
      here = column_of(q[0]);
      continue;
    }
    const uint32_t next = column_of(q[1]);
    const uint16_t verdict = pair_table.entry[(here << pair_shift) | next];
    // One test for the sure cases: an entry of the memo is a state or 0. An
    // entry whose walk runs on to the end of the text is neither, so that
    // byte goes to the matching step, which notes the refill it implies.
    const bool memo_knows = verdict == memo[q + 2 - storage];
    if ((verdict == pair_single) | memo_knows |
        ((verdict == pair_line_feed) & (q < line_feed_stop))) {
      if (bytes.check_stops && memo_knows &&
          !reads_done(scanner, bytes, bytes.stops[q + 2 - storage]))
        break;
      here = next;
      ++q;
      continue;
    }
    if (verdict == pair_line_feed_if_third && q < line_feed_stop && q[2] != '\0' &&
        move(move(move(rule_start_state, here), next), column_of(q[2])) == rule_dead_state) {
      here = next;
      ++q;
      continue;
    }
    // A pair the table places leaves the walk in a state that the memo
    // knows nothing of there: mostly the first word of a real match, as
    // before a full stop, or the bytes after ":t". The matching step walks
    // those bytes anyway, so it decides, as it does where the table rules
    // the byte out. Pairs the table leaves open get the full question.
    if (verdict != pair_unsure || !confirm_single_byte(scanner, bytes, q)) break;
    here = next;
    ++q;
  }
  const auto count = static_cast<int32_t>(q - p);
  if (count == 0) return 0;
  // As after the last of those matches.
  scanner->match_start = q - 1;
  scanner->match_length = 1;
  scanner->last_accepting_state = static_cast<int32_t>(move(rule_start_state, column_of(q[-1])));
  scanner->last_accepting_position = q;
  scanner->held_byte = *q;
  *q = '\0';
  scanner->position = q;
  return count;
}

int32_t yy_run(Scanner* scanner, Segmenter* segmenter) {
  yy_prepare_scan(scanner);
  if (scanner->carried.host != nullptr) carry_scan_setup(scanner);
#if defined(SEGMENTER_TRACE)
  const bool each_match = segmenter->trace != nullptr;  // the trace shows every one
#else
  constexpr bool each_match = false;
#endif
  for (;;) {
    if (!each_match) {
      const int32_t count =
          yy_match_single_bytes(scanner, single_byte_room(segmenter), line_feed_room(segmenter));
      if (count > 0 && take_single_bytes(segmenter, count) == ActionResult::scan_over) return 0;
    }
    const MatchStep step = match_step(scanner);
    if (step.rule != end_of_input_rule) {
      SEGMENTER_TRACE_EVENT(segmenter, match, segmenter->length, step.rule, step.match_length,
                            step.kept);
    }
    if (yy_take_action(step.rule, scanner, segmenter)) return 0;
  }
}
