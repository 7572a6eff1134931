// The matching step over the generated automaton, the fixed shortening and
// yy_run, which runs matching steps and actions until an action ends the scan.
//
// The step is the longest match from the current position, ties to the lower
// rule, read one byte, one column lookup and one transition at a time. Done
// that way alone (the faithful step, scanner/rules/faithful_match.cc) it is
// quadratic on some texts and slow on all: a match in running English starts
// at almost every byte. Everything else here is a shortcut that reaches the
// same matches with the same reads of the reader at the same moments, each in
// the file of what it buys:
//
//   step_memo.h        the memo of failed walks and what else a walk may stop
//                      on (lasting failures, failing loop runs), the per-state
//                      flags of the walk's one test, the first bytes that
//                      settle a match alone, and the deliveries of a carried
//                      text that a stopped walk stands for;
//   loop_runs.h        a loop state's run of bytes crossed by one scan, and the
//                      trail of a long shortened match;
//   single_bytes.h     runs of one-byte matches taken at once: the pair table,
//                      quiet stretches and their tail join;
//   refill_handover.h  what this step shares with the faithful one: the look
//                      at a NUL, the refill at the sentinel, the match set up
//                      in place; and the note of a refill without a read.
//
// What they buy, in instructions (callgrind over `segment -e cp1252 --exact`
// on the first 200 kB of an English novel, the default build): the whole call
// takes 8.66 million, 43 a byte, of which the verification of candidates
// (rule 18 and the tokenizer under it) takes 3.0 million and the step with its
// runs about 4.9 million; the same build with the single-byte runs turned off
// takes about 77 million, and with the faithful step in place of this one
// about 131 million. In time (doc/HACKING.md, the shipped build), the step
// alone runs the samples at 635 and 684 MB/s, where a bare table loop (one
// lookup and one transition a byte, the limit for any table automaton without
// them) runs at 278 MB/s.
//
// The pieces are headers included here alone, in one translation unit, as the
// step was when it was one file: the compiler then inlines the helpers into the
// step as before (the instruction counts above were measured equal after the
// split). Each shortcut rests on facts about the generated tables, and each
// such fact is a static_assert beside the shortcut: a rule edit that breaks one
// fails the build, and the differential tests and the matching fuzz target
// hold the step to the faithful one match for match and read for read.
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

// The pieces of this translation unit, each after what it uses.
// clang-format off
#include "scanner/rules/refill_handover.h"
#include "scanner/rules/step_memo.h"
#include "scanner/rules/loop_runs.h"
// clang-format on

// The walk's loop is the faithful step's (faithful_match.cc tells how its one
// test a byte stops on the dead and final states and on the NUL sentinel),
// with the refill handed over by the same code (refill_handover.h).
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
  const uint32_t first = rule_move(state, column_of(p[0]));
  bool settled = false;  // the match is known without the walk below
  if (first - 1u < first_final - 1u && rule_accepting[first] != 0 && p[1] != '\0') {
    const uint32_t second = rule_move(first, column_of(p[1]));
    const Alone alone = alone_before(second);
    settled = alone == Alone::yes || (alone == Alone::if_third_ends && p[2] != '\0' &&
                                      rule_move(second, column_of(p[2])) == rule_dead_state);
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
    if (scanner->caches.trail.to > scanner->byte_count)
      read_through(scanner, scanner->caches.trail.to - 1, p, last_position);
    bytes = buffered(scanner, buffer);
    state = scanner->caches.trail.state;
    p = bytes.storage + scanner->caches.trail.to;
    // A final state ends the walk there, as it ended the trail's.
    if (state >= first_final) {
      last_state = state;
      last_position = p;
      settled = true;
    }
  };
  if (!settled && scanner->caches.trail.id != 0) [[unlikely]]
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
            read_through(scanner, scanner->caches.loop_runs[rule_loop_index[state]].to, p,
                         last_position);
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
      state = rule_move(from, column_of(*p));
      ++p;
    } while (state - 1u < first_final - 1u);

    if (failed) {
      // The faithful step's walk (faithful_match) would have gone on, to the
      // end of the text where the failure known says so, and refilled there.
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

    if (nul_inside_text(scanner, buffer, p)) {
      state = rule_move(from, rule_nul_column);
      if (state - 1u < first_final - 1u) continue;
      break;
    }
    const Handover handover = hand_over_to_refill(scanner, p, last_position, last_state);
    if (handover == Handover::end_of_input) return {end_of_input_rule, 0, 0};
    bytes = buffered(scanner, buffer);
    state = from;
    if (p == scanner->match_start && merged < 0 && scanner->caches.trail.id != 0 &&
        handover == Handover::refilled) [[unlikely]]
      follow_trail();
    // The last match: the longest accepting prefix of the pending bytes.
    if (handover == Handover::last_match) {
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
  const int32_t length = set_up_match(scanner, p, last_state, last_position);
  const int32_t rule = rule_accepting[state];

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

#include "scanner/rules/single_bytes.h"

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
