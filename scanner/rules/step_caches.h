// What the matching step keeps between its steps about the buffered bytes,
// besides the buffer's per-byte memo: the runs of loop states it crossed, the
// lasting failures, the latest quiet run and the trail. The scanner holds it
// as one member (Scanner::caches) and only ever drops it, when the bytes move
// or an action rewrites them; what each entry means belongs to the step
// (scanner/rules/match.cc and its pieces).
#ifndef SEGMENTER_SCANNER_RULES_STEP_CACHES_H_
#define SEGMENTER_SCANNER_RULES_STEP_CACHES_H_

#include <cstdint>

// A run of bytes on which one loop state of the automaton stays, as offsets
// in the current buffer's storage: the state stays from `from` up to `to`,
// where the byte leaves it. Valid while `epoch` is the scanner's. Where a
// failed walk crossed it, the state fails at each of its bytes: the walk
// from any of them goes on from `to` as that one did, the last byte it
// reads being `stop`, to the end of the text if `fails_to_end`.
struct LoopRun {
  int32_t from;
  int32_t to;
  uint32_t epoch;
  bool fails;
  bool fails_to_end;
  int32_t stop;
};
inline constexpr int32_t max_loop_states = 64;

// A stop for a failed walk that ran on to the end of the text.
inline constexpr int32_t walk_runs_to_end = INT32_MAX;

// For a loop state whose failure at one byte holds at every later byte: the
// earliest offset in the current buffer's storage from which it is known
// to fail. Valid while `epoch` is the scanner's failure_epoch, and then only
// from the scanner's changed_end on.
struct LoopFailure {
  int32_t from;
  uint32_t epoch;
};

// Positions of the current buffer, as offsets in its storage, whose matches
// are each one byte of the byte rule, from `from` up to `to` (not included),
// as the bytes up to `end` showed; a new look starts at `end` at the
// earliest. Valid while `epoch` is the scanner's.
struct QuietRun {
  int32_t from;
  int32_t to;
  int32_t end;
  uint32_t epoch;
  // Whether the quiet loop state's walk runs on to the end of the text from
  // `end`; then so do the walks from the positions before `tail`, and from
  // some in the tail (those in the stretch's last word, where it joins).
  bool runs_on;
  int32_t tail;
  // The last byte read by the walk that showed the run (or walk_runs_to_end).
  int32_t stop;
};

// The walk of the latest long match that its rule shortened, so that the
// walks from the bytes it gave back need not cross the same bytes again: a
// trail mark of the buffer that holds `id` and a state says that a walk in
// that state at that offset goes on as this one did, to its last accepting
// state `state` at storage offset `to`. Valid while `epoch` is the
// scanner's and `id` is not 0.
struct Trail {
  uint32_t id;
  uint32_t epoch;
  int32_t to;
  uint32_t state;
};
// A trail mark: the trail's id above these bits, the state in them.
inline constexpr int trail_state_bits = 9;
inline constexpr uint32_t trail_last_id = (uint32_t{1} << (32 - trail_state_bits)) - 1;

struct StepCaches {
  // Runs found by the matching step; any change to the buffered bytes or
  // their places moves the epoch on, which forgets them all.
  uint32_t loop_epoch;
  LoopRun loop_runs[max_loop_states];
  uint64_t runs_noted;  // bit i: loop_runs[i] written since the epoch last moved
  // Bit i: loop_runs[i] may say that a failed walk crossed it; 0 mostly,
  // which spares the walks a look at the run for every loop state.
  uint64_t runs_failing;
  // Moved on only where the buffered bytes move or are replaced: a failure
  // at a byte depends on that byte and the ones after it alone, so where an
  // action rewrites its match, what it knew still holds after the match.
  uint32_t failure_epoch;
  int32_t changed_end;  // the end of what actions rewrote since then
  LoopFailure loop_failures[max_loop_states];
  QuietRun quiet_run;
  Trail trail;
  uint32_t trail_ids;  // the last trail id given out
};

#endif  // SEGMENTER_SCANNER_RULES_STEP_CACHES_H_
